import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'
import { useConnectionStore } from '@shell/connection'
import { startLocalSession, stopLocalSession } from '@shell/localSession'
import { pageNavigation } from '@shell/navigation'
import { installFakeBridge, removeBridge } from '@shell/testing/fakeBridge'
import type { BridgeCall } from '@shell/testing/fakeBridge'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { Handler, LoopbackServer, SeenRequest } from '@shell/testing/loopbackServer'
import { POS_OUTBOX_SENT_KEY } from '@shell/storageKeys'
import { setSaleBookingLookup, setSaleUploader, usePosOutbox } from './posOutbox'
import { lookUpPosSaleBooking, uploadPosSale } from './salesOutboxWiring'
import type { OutboxEntry } from './outboxTypes'
import { signInAgainst } from '@shell/testing/signedInClient'

const TENANT = 7

let server: LoopbackServer
let handleSale: Handler

beforeAll(async () => {
  server = await startLoopbackServer((req, res) => {
    if (req.path === '/api/auth/refresh') return sendJson(res, 401, { message: 'Refresh token expired.' })
    return handleSale(req, res)
  })
  setSaleUploader(uploadPosSale)
  setSaleBookingLookup(lookUpPosSaleBooking)
})
afterAll(() => server.close())

beforeEach(() => {
  setActivePinia(createPinia())
  signInAgainst(server, TENANT, { refreshToken: 'refresh-1' })
  server.seen.length = 0
  handleSale = (_req, res) => sendJson(res, 201, { data: { invoice_id: 'INV-1' } })
  vi.spyOn(pageNavigation, 'assign').mockImplementation(() => {})
  // The local session's health probe answers "up" without leaving the test.
  vi.stubGlobal('fetch', vi.fn(() => Promise.resolve(new Response('{}', { status: 200 }))))
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})
afterEach(async () => {
  await stopLocalSession()
  removeBridge()
  vi.unstubAllGlobals()
})

function sale(n: number, status = 'pending') {
  return {
    localId: `0000000${n}-aaaa-4bbb-8ccc-dddddddddddd`,
    idempotencyKey: `key-${n}`,
    payload: { invoice: { sale: n, warehouse_id: 1 }, slip: { reference: `OFF-00000${n}` } },
    status,
    error: null,
    serverInvoiceId: null,
    createdAt: '2026-12-16 10:00:00',
  }
}

/** A host whose outbox holds `sales` as pending; every other command answers null. */
async function openSession(sales: unknown[], responders: Record<string, (args: Record<string, unknown> | undefined) => unknown> = {}) {
  const calls = installFakeBridge({
    sale_pending: () => sales,
    sale_counts: () => ({ pending: 0, failed: 0 }),
    ...responders,
  })
  await startLocalSession(TENANT)
  calls.length = 0
  return calls
}

const marks = (calls: BridgeCall[]): Array<Record<string, unknown>> =>
  calls.filter((c) => c.cmd === 'sale_mark_synced' || c.cmd === 'sale_mark_failed').map((c) => ({ cmd: c.cmd, ...c.args }))
const uploads = () => server.seen.filter((r) => r.path === '/api/sales/pos-invoices')
const saleNo = (req: SeenRequest) => (JSON.parse(req.body) as { sale: number }).sale

type Answer = { status: number; body?: unknown } | 'drop'

describe('upload outcome of one sale', () => {
  const L = sale(1).localId
  it.each<[string, Answer, unknown[]]>([
    ['201', { status: 201, body: { data: { invoice_id: 'INV-0042' } } }, [{ cmd: 'sale_mark_synced', tenantId: TENANT, localId: L, serverInvoiceId: 'INV-0042' }]],
    ['201 draft (no invoice number)', { status: 201, body: { data: { invoice_id: null, draft_id: 5 } } }, [{ cmd: 'sale_mark_synced', tenantId: TENANT, localId: L, serverInvoiceId: null }]],
    ['400', { status: 400, body: { message: 'Warehouse is required.' } }, [{ cmd: 'sale_mark_failed', tenantId: TENANT, localId: L, error: 'Warehouse is required.' }]],
    ['401 after a failed refresh', { status: 401, body: { message: 'Token expired.', code: 'token_expired' } }, [{ cmd: 'sale_mark_failed', tenantId: TENANT, localId: L, error: 'Token expired.' }]],
    ['404', { status: 404, body: { message: 'Item not found.' } }, [{ cmd: 'sale_mark_failed', tenantId: TENANT, localId: L, error: 'Item not found.' }]],
    ['409', { status: 409, body: { message: 'Duplicate request.' } }, []],
    ['422', { status: 422, body: { message: 'Insufficient stock.', errors: { qty: ['Insufficient stock.'] } } }, [{ cmd: 'sale_mark_failed', tenantId: TENANT, localId: L, error: 'Insufficient stock.' }]],
    ['500', { status: 500, body: { message: 'Server error.' } }, []],
    ['503', { status: 503, body: { message: 'Service is under maintenance.' } }, []],
    ['network error', 'drop', []],
  ])('%s', async (_label, answer, expectedMarks) => {
    handleSale = (_req, res) => {
      if (answer === 'drop') res.socket?.destroy()
      else sendJson(res, answer.status, answer.body ?? {})
    }
    const calls = await openSession([sale(1)])
    await usePosOutbox().drain()

    const sent = uploads()
    expect(sent.length).toBeGreaterThanOrEqual(1)
    for (const req of sent) {
      expect(req.method).toBe('POST')
      expect(req.headers['idempotency-key']).toBe('key-1')
      expect(JSON.parse(req.body)).toEqual({ sale: 1, warehouse_id: 1 })
    }
    expect(marks(calls)).toEqual(expectedMarks)
  })

  it('the desktop offline refusal sends nothing and keeps the sale pending', async () => {
    const calls = await openSession([sale(1)])
    useConnectionStore().windowWentOffline()
    const outbox = usePosOutbox()
    await outbox.drain()
    expect(uploads()).toEqual([])
    expect(marks(calls)).toEqual([])
    expect(await outbox.retry(sale(1))).toBe('stop')
  })

  it('a 401 is refreshed and the upload sent again under the same key', async () => {
    let first = true
    server.setHandler((req, res) => {
      if (req.path === '/api/auth/refresh') return sendJson(res, 200, { data: { token: 'access-2', refresh_token: 'refresh-2' } })
      if (first) {
        first = false
        return sendJson(res, 401, { message: 'Token expired.' })
      }
      return sendJson(res, 201, { data: { invoice_id: 'INV-9' } })
    })
    try {
      const calls = await openSession([sale(1)])
      await usePosOutbox().drain()
      expect(uploads().map((r) => [r.headers['idempotency-key'], r.headers.authorization])).toEqual([
        ['key-1', 'Bearer access-1'],
        ['key-1', 'Bearer access-2'],
      ])
      expect(marks(calls)).toEqual([{ cmd: 'sale_mark_synced', tenantId: TENANT, localId: sale(1).localId, serverInvoiceId: 'INV-9' }])
    } finally {
      server.setHandler((req, res) => {
        if (req.path === '/api/auth/refresh') return sendJson(res, 401, { message: 'Refresh token expired.' })
        return handleSale(req, res)
      })
    }
  })
})

describe('drain', () => {
  it('skips past a failed sale and stops at the first stop, oldest first', async () => {
    handleSale = (req, res) => {
      const n = saleNo(req)
      if (n === 2) return sendJson(res, 422, { message: 'Customer is blocked.' })
      if (n === 3) return sendJson(res, 503, { message: 'Service is under maintenance.' })
      return sendJson(res, 201, { data: { invoice_id: `INV-${n}` } })
    }
    const calls = await openSession([sale(1), sale(2), sale(3), sale(4)])
    await usePosOutbox().drain()
    expect(uploads().map(saleNo)).toEqual([1, 2, 3])
    expect(marks(calls)).toEqual([
      { cmd: 'sale_mark_synced', tenantId: TENANT, localId: sale(1).localId, serverInvoiceId: 'INV-1' },
      { cmd: 'sale_mark_failed', tenantId: TENANT, localId: sale(2).localId, error: 'Customer is blocked.' },
    ])
    expect(calls.at(-1)?.cmd).toBe('sale_counts')
  })

  it('runs one at a time: a drain asked for while one runs returns at once', async () => {
    let release = () => {}
    handleSale = (_req, res) => {
      release = () => sendJson(res, 201, { data: { invoice_id: 'INV-1' } })
    }
    const calls = await openSession([sale(1)])
    const outbox = usePosOutbox()
    const first = outbox.drain()
    await vi.waitFor(() => expect(uploads()).toHaveLength(1))
    expect(outbox.draining).toBe(true)
    await outbox.drain()
    release()
    await first
    expect(outbox.draining).toBe(false)
    expect(calls.filter((c) => c.cmd === 'sale_pending')).toHaveLength(1)
    expect(uploads()).toHaveLength(1)
  })

  it('a failing sale_pending ends the drain before any upload and still refreshes the counts', async () => {
    const calls = await openSession([], {
      sale_pending: () => {
        throw new Error('database disk image is malformed')
      },
      sale_counts: () => ({ pending: 2, failed: 0 }),
    })
    const outbox = usePosOutbox()
    await outbox.drain()
    expect(uploads()).toEqual([])
    expect(outbox.counts).toEqual({ pending: 2, failed: 0 })
    expect(outbox.draining).toBe(false)
    expect(calls.map((c) => c.cmd)).toEqual(['sale_pending', 'sale_counts'])
  })

  it('a failing sale_mark_failed ends the drain at that sale', async () => {
    handleSale = (req, res) => (saleNo(req) === 1 ? sendJson(res, 422, { message: 'Bad' }) : sendJson(res, 201, { data: {} }))
    await openSession([sale(1), sale(2)], {
      sale_mark_failed: () => {
        throw new Error('Local store is locked.')
      },
    })
    await usePosOutbox().drain()
    expect(uploads().map(saleNo)).toEqual([1])
  })

  it('a failing sale_mark_synced stops, and the next drain uploads the sale again under the same key', async () => {
    let markFails = true
    const calls = await openSession([sale(1), sale(2)], {
      sale_mark_synced: () => {
        if (markFails) throw new Error('disk I/O error')
        return null
      },
    })
    const outbox = usePosOutbox()
    await outbox.drain()
    expect(uploads().map(saleNo)).toEqual([1])
    markFails = false
    await outbox.drain()
    expect(uploads().map((r) => r.headers['idempotency-key'])).toEqual(['key-1', 'key-1', 'key-2'])
    expect(marks(calls).map((m) => m.localId)).toEqual([sale(1).localId, sale(1).localId, sale(2).localId])
  })

  it('never uploads a sale while the signed-in user belongs to another business', async () => {
    const calls = await openSession([sale(1)])
    localStorage.setItem('auth_user', JSON.stringify({ id: 2, tenant_id: 8 }))
    await usePosOutbox().drain()
    expect(uploads()).toEqual([])
    expect(marks(calls)).toEqual([])
  })

  it('stops between sales when the local session ends', async () => {
    let release = () => {}
    handleSale = (_req, res) => {
      release = () => sendJson(res, 201, { data: { invoice_id: 'INV-1' } })
    }
    await openSession([sale(1), sale(2)])
    const running = usePosOutbox().drain()
    await vi.waitFor(() => expect(uploads()).toHaveLength(1))
    await stopLocalSession()
    release()
    await running
    expect(uploads()).toHaveLength(1)
    expect(usePosOutbox().counts).toEqual({ pending: 0, failed: 0 })
  })

  it('an edit or delete asked for during an upload waits until the drain has recorded it', async () => {
    let release = () => {}
    handleSale = (_req, res) => {
      release = () => sendJson(res, 201, { data: { invoice_id: 'INV-1' } })
    }
    const calls = await openSession([sale(1)], {
      sale_update: () => {
        throw new Error('Sale not found or already invoiced.')
      },
    })
    const outbox = usePosOutbox()
    const running = outbox.drain()
    await vi.waitFor(() => expect(uploads()).toHaveLength(1))
    const edit = outbox.updateSale(sale(1).localId, sale(9).payload)
    await nextTick()
    expect(calls.map((c) => c.cmd)).not.toContain('sale_update')
    release()
    await running
    await expect(edit).rejects.toThrow('Sale not found or already invoiced.')
    const order = calls.map((c) => c.cmd).filter((c) => c === 'sale_mark_synced' || c === 'sale_update')
    expect(order).toEqual(['sale_mark_synced', 'sale_update'])
  })
})

describe('triggers', () => {
  it('start drains unless paused, and a return to "up" drains again', async () => {
    await openSession([sale(1)])
    const outbox = usePosOutbox()
    await outbox.start()
    expect(uploads()).toHaveLength(1)

    const connection = useConnectionStore()
    connection.markDown('outage')
    await nextTick()
    connection.markUp()
    await vi.waitFor(() => expect(uploads()).toHaveLength(2))
  })

  it('invoice later: nothing drains on start or on "up"; switching it off drains and stores the flag', async () => {
    await openSession([sale(1)])
    const outbox = usePosOutbox()
    outbox.setPaused(true)
    expect(localStorage.getItem('pos_sync_paused')).toBe('1')
    await outbox.start()
    const connection = useConnectionStore()
    connection.markDown('outage')
    await nextTick()
    connection.markUp()
    await nextTick()
    expect(uploads()).toEqual([])
    // "Sync now" drains even in invoice-later mode.
    await outbox.drain()
    expect(uploads()).toHaveLength(1)
    outbox.setPaused(false)
    expect(localStorage.getItem('pos_sync_paused')).toBe('0')
    await vi.waitFor(() => expect(uploads()).toHaveLength(2))
  })
})

describe('capture and queue operations', () => {
  it.each(['enqueue', 'updateSale', 'deleteSale'] as const)('%s without a session tenant fails with "Local store is not active"', async (op) => {
    const calls = installFakeBridge()
    const outbox = usePosOutbox()
    const attempt =
      op === 'enqueue'
        ? outbox.enqueue(() => sale(1).payload)
        : op === 'updateSale'
          ? outbox.updateSale('x', sale(1).payload)
          : outbox.deleteSale('x')
    await expect(attempt).rejects.toThrow('Local store is not active')
    expect(calls).toEqual([])
  })

  it('without a session: empty lists, zero counts, retry gives "stop", drain does nothing', async () => {
    const calls = installFakeBridge()
    const outbox = usePosOutbox()
    expect(await outbox.list()).toEqual([])
    expect(await outbox.syncedSales()).toEqual([])
    expect(await outbox.retry(sale(1))).toBe('stop')
    await outbox.refreshCounts()
    await outbox.drain()
    expect(outbox.counts).toEqual({ pending: 0, failed: 0 })
    expect(calls).toEqual([])
  })

  it('enqueue makes two ids, hands the reference to the builder and stores the built payload', async () => {
    const calls = await openSession([], { sale_counts: () => ({ pending: 1, failed: 0 }) })
    const outbox = usePosOutbox()
    const seen: string[] = []
    const { localId, reference } = await outbox.enqueue((ref) => {
      seen.push(ref)
      return { invoice: { draft: true }, slip: { reference: ref } }
    })
    expect(reference).toMatch(/^OFF-[0-9A-F]{6}$/)
    expect(reference).toBe(`OFF-${localId.slice(0, 6).toUpperCase()}`)
    expect(seen).toEqual([reference])
    expect(calls.map((c) => c.cmd)).toEqual(['sale_list', 'sale_enqueue', 'sale_counts'])
    const args = calls[1].args as Record<string, unknown>
    expect(args).toEqual({ tenantId: TENANT, localId, idempotencyKey: expect.any(String), payload: { invoice: { draft: true }, slip: { reference } } })
    expect(args.idempotencyKey).not.toBe(localId)
    expect(outbox.counts).toEqual({ pending: 1, failed: 0 })
  })

  it('a reference the outbox already holds, synced or not, is not given again', async () => {
    const held = { ...sale(1, 'synced'), localId: '3f2a9c00-0000-4000-8000-000000000000', payload: { invoice: {}, slip: { reference: 'OFF-3F2A9C' } } }
    const calls = await openSession([], { sale_list: () => [held] })
    const made = [
      'key00000-0000-4000-8000-000000000000',
      '3f2a9cff-0000-4000-8000-000000000000',
      'abcdef12-3456-4789-8abc-def012345678',
      'key00001-0000-4000-8000-000000000000',
      'abcdef34-0000-4000-8000-000000000000',
      '0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3',
    ]
    vi.spyOn(crypto, 'randomUUID').mockImplementation(() => made.shift() as ReturnType<typeof crypto.randomUUID>)
    const outbox = usePosOutbox()
    const build = (ref: string) => ({ invoice: {}, slip: { reference: ref } })
    expect((await outbox.enqueue(build)).reference).toBe('OFF-ABCDEF')
    // The second capture of the session knows the first one's reference without asking again.
    expect((await outbox.enqueue(build)).reference).toBe('OFF-0A1B2C')
    expect(calls.filter((c) => c.cmd === 'sale_list').map((c) => c.args)).toEqual([{ tenantId: TENANT, statuses: ['pending', 'failed', 'synced'] }])
  })

  it('a store refusal reaches the caller as an Error with the host text', async () => {
    await openSession([], {
      sale_enqueue: () => {
        throw new Error('Local store is locked.')
      },
    })
    await expect(usePosOutbox().enqueue(() => sale(1).payload)).rejects.toThrow('Local store is locked.')
  })

  it.each<[string, () => unknown, string | null]>([
    ['stored before the answer was lost: the capture stands', () => [{ ...sale(1), localId: 'stored' }], null],
    ['not stored: the host text', () => [], 'Connection to the local store was lost.'],
    [
      'the store cannot tell',
      () => {
        throw new Error('Local store is locked.')
      },
      'The local store stopped answering while saving the sale, so it may have been saved. Check Day Close before ringing it again.',
    ],
  ])('a capture whose answer failed: %s', async (_label, listed, failure) => {
    let references = true
    await openSession([], {
      sale_enqueue: () => {
        throw new Error('Connection to the local store was lost.')
      },
      // The first listing reads the references; the next looks for the sale.
      sale_list: () => (references ? ((references = false), []) : listed()),
    })
    vi.spyOn(crypto, 'randomUUID').mockReturnValue('stored' as ReturnType<typeof crypto.randomUUID>)
    const capture = usePosOutbox().enqueue((ref) => ({ invoice: {}, slip: { reference: ref } }))
    if (failure === null) await expect(capture).resolves.toEqual({ localId: 'stored', reference: 'OFF-STORED' })
    else await expect(capture).rejects.toThrow(failure)
  })

  it('list defaults to pending and failed; syncedSales asks for synced only', async () => {
    const calls = await openSession([], { sale_list: () => [sale(1, 'synced')] })
    const outbox = usePosOutbox()
    await outbox.list()
    const synced = await outbox.syncedSales()
    expect(calls.map((c) => c.args?.statuses)).toEqual([
      ['pending', 'failed'],
      ['synced'],
    ])
    expect(synced.map((s) => s.status)).toEqual(['synced'])
  })

  it('retry uploads the sale as stored now, not the copy the caller holds', async () => {
    const stored = { ...sale(1, 'failed'), payload: { invoice: { sale: 1, corrected: true }, slip: {} }, error: 'Bad' }
    const calls = await openSession([], { sale_list: () => [stored] })
    expect(await usePosOutbox().retry(sale(1, 'failed'))).toBe('ok')
    expect(JSON.parse(uploads()[0].body)).toEqual({ sale: 1, corrected: true })
    expect(uploads()[0].headers['idempotency-key']).toBe('key-1')
    expect(calls.map((c) => c.cmd)).toEqual(['sale_list', 'sale_mark_synced', 'sale_counts'])
  })

  it('retry of a sale that was synced meanwhile uploads nothing', async () => {
    await openSession([], { sale_list: () => [sale(1, 'synced')] })
    expect(await usePosOutbox().retry(sale(1))).toBe('ok')
    expect(uploads()).toEqual([])
  })
})

describe('before a queued sale is deleted', () => {
  const BY_KEY = '/api/sales/pos-invoices/by-key/key-1'
  beforeEach(() => localStorage.removeItem(POS_OUTBOX_SENT_KEY))

  it.each<[string, Answer, Answer | null, string, Record<string, unknown>]>([
    ['booked as an invoice', { status: 200, body: { data: { booked: true, invoice_id: 'INV-7', draft_id: null } } }, null, 'pending', { kind: 'booked', invoiceId: 'INV-7', draftId: null }],
    ['booked as a draft', { status: 200, body: { data: { booked: true, invoice_id: null, draft_id: 12 } } }, null, 'pending', { kind: 'booked', invoiceId: null, draftId: 12 }],
    ['not booked, though an upload went out', { status: 200, body: { data: { booked: false, invoice_id: null, draft_id: null } } }, 'drop', 'pending', { kind: 'not-booked' }],
    ['no answer, never sent', 'drop', null, 'pending', { kind: 'never-sent' }],
    ['an answer that says neither, never sent', { status: 200, body: { data: {} } }, null, 'pending', { kind: 'never-sent' }],
    ['no answer after an upload whose answer was lost', 'drop', 'drop', 'pending', { kind: 'unknown' }],
    ['no answer for a sale the server refused', { status: 500, body: { message: 'Server error.' } }, null, 'failed', { kind: 'unknown' }],
  ])('%s', async (_label, byKey, upload, status, expected) => {
    handleSale = (req, res) => {
      const answer = req.path === BY_KEY ? byKey : upload
      if (answer === 'drop' || answer === null) res.socket?.destroy()
      else sendJson(res, answer.status, answer.body ?? {})
    }
    await openSession([sale(1, status)])
    const outbox = usePosOutbox()
    if (upload !== null) await outbox.drain()
    const check = await outbox.deleteCheck(sale(1, status) as Parameters<typeof outbox.deleteCheck>[0])
    expect(check).toMatchObject(expected)
    if (check.kind === 'unknown') expect(check.reason).toMatch(/\S/)
    expect(server.seen.filter((r) => r.path === BY_KEY).map((r) => r.method)).toEqual(['GET'])
  })

  it('the mark of a sent sale goes once it is synced or deleted', async () => {
    handleSale = (_req, res) => void res.socket?.destroy()
    await openSession([sale(1), sale(2)], { sale_list: () => [sale(1), sale(2)], sale_delete: () => null })
    const outbox = usePosOutbox()
    await outbox.drain()
    expect(JSON.parse(localStorage.getItem(POS_OUTBOX_SENT_KEY) ?? '[]')).toEqual([sale(1).localId])
    handleSale = (_req, res) => sendJson(res, 201, { data: { invoice_id: 'INV-1' } })
    await outbox.retry(sale(1))
    expect(localStorage.getItem(POS_OUTBOX_SENT_KEY)).toBeNull()
    handleSale = (_req, res) => void res.socket?.destroy()
    await outbox.retry(sale(2))
    expect(JSON.parse(localStorage.getItem(POS_OUTBOX_SENT_KEY) ?? '[]')).toEqual([sale(2).localId])
    await outbox.deleteSale(sale(2).localId)
    expect(localStorage.getItem(POS_OUTBOX_SENT_KEY)).toBeNull()
  })
})

describe('synced invoice-later sales', () => {
  it('learn the invoice their draft became once it is converted', async () => {
    const draft = (n: number, invoice: string | null = null): OutboxEntry => ({ ...sale(n), status: 'synced', serverInvoiceId: invoice })
    handleSale = (req, res) => {
      if (req.path === '/api/sales/pos-invoices/by-key/key-1') return sendJson(res, 200, { data: { booked: true, invoice_id: 'POS/26-27/0042', draft_id: 5 } })
      if (req.path === '/api/sales/pos-invoices/by-key/key-2') return sendJson(res, 200, { data: { booked: true, invoice_id: null, draft_id: 6 } })
      return void res.socket?.destroy()
    }
    const calls = await openSession([])
    const outbox = usePosOutbox()
    const before = outbox.changes
    await outbox.recordConvertedDrafts([draft(1), draft(2), draft(3), draft(4, 'INV-4')])
    expect(marks(calls)).toEqual([{ cmd: 'sale_mark_synced', tenantId: TENANT, localId: sale(1).localId, serverInvoiceId: 'POS/26-27/0042' }])
    expect(server.seen.map((r) => r.path).sort()).toEqual(['/api/sales/pos-invoices/by-key/key-1', '/api/sales/pos-invoices/by-key/key-2', '/api/sales/pos-invoices/by-key/key-3'])
    expect(outbox.changes).toBe(before + 1)
  })
})
