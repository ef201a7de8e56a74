import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { computed, effectScope, ref } from 'vue'
import type { EffectScope } from 'vue'
import { useConnectionStore } from '@shell/connection'
import { startLocalSession, stopLocalSession } from '@shell/localSession'
import { pageNavigation } from '@shell/navigation'
import { installFakeBridge, removeBridge } from '@shell/testing/fakeBridge'
import type { BridgeCall } from '@shell/testing/fakeBridge'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { Handler, LoopbackServer, SeenRequest } from '@shell/testing/loopbackServer'
import { setToastSink } from '@shell/toasts'
import type { ToastMessage } from '@shell/toasts'
import { usePosOutbox } from '@offline/outbox/posOutbox'
import { posClient } from '../posClient'
import { line, rice } from '../posFixtures'
import { usePosCart } from './usePosCart'
import { usePosCustomer } from './usePosCustomer'
import { usePosPayments } from './usePosPayments'
import { usePosSale } from './usePosSale'
import type { EditState } from './usePosSale'
import { signInAgainst } from '@shell/testing/signedInClient'

// Completing a sale with the real cart, payments, REST client and outbox module. The server is a
// loopback HTTP server; the desktop host is the fake bridge, standing in for the local store.

const TENANT = 7
const CASH = { id: 1, name: 'Cash' }
// Two rice at 100.00 with 18 % on top: subtotal 200, tax 36, total 236. Cash 300 pays it with 64 change.
const TOTAL = 236

let server: LoopbackServer
let handle: Handler
let toasts: ToastMessage[]
const scopes: EffectScope[] = []

beforeAll(async () => {
  server = await startLoopbackServer((req, res) => handle(req, res))
})
afterAll(() => server.close())

beforeEach(() => {
  setActivePinia(createPinia())
  signInAgainst(server, TENANT, { refreshToken: 'refresh-1' })
  server.seen.length = 0
  handle = answerAll
  toasts = []
  setToastSink((t) => toasts.push(t))
  vi.spyOn(pageNavigation, 'assign').mockImplementation(() => {})
  vi.spyOn(pageNavigation, 'reload').mockImplementation(() => {})
  // The local session's health probe answers "up" without leaving the test.
  vi.stubGlobal('fetch', vi.fn(() => Promise.resolve(new Response('{}', { status: 200 }))))
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})
afterEach(async () => {
  scopes.splice(0).forEach((s) => s.stop())
  setToastSink(null)
  await stopLocalSession()
  removeBridge()
  vi.unstubAllGlobals()
})

/** The server's answers: a new sale is invoice 901, an update keeps its id, a draft save answers the draft. */
const answerAll: Handler = (req, res) => {
  if (req.method === 'POST' && req.path === '/api/sales/pos-invoices') return sendJson(res, 201, { data: { id: 901, invoice_id: 'POS/0901' } })
  const update = /^\/api\/sales\/pos-invoices\/(\d+)$/.exec(req.path)
  if (req.method === 'PUT' && update) return sendJson(res, 200, { data: { id: Number(update[1]), invoice_id: `POS/${update[1]}` } })
  if (req.method === 'PUT' && /\/draft$/.test(req.path)) return sendJson(res, 200, { data: { id: 7, draft: true } })
  return sendJson(res, 404, { message: 'Not here.' })
}

/** A checkout with two rice in the cart and 300 cash in the open payment dialog. */
function checkout(edit: EditState = null) {
  const scope = effectScope()
  scopes.push(scope)
  const calls = { endOnlineEdit: 0, openDayClose: 0 }
  return {
    calls,
    ...scope.run(() => {
      const cart = usePosCart()
      const payments = usePosPayments(computed(() => cart.totals.value.grandTotal))
      const customer = usePosCustomer(posClient, () => false)
      const editing = ref<EditState>(edit)
      const sale = usePosSale({
        client: posClient,
        cart,
        payments,
        customer,
        warehouseId: ref(3),
        edit: editing,
        canDiscount: computed(() => false),
        cashMethod: computed(() => CASH),
        otherMethod: computed(() => null),
        cashLabel: computed(() => 'Cash'),
        companyName: computed(() => 'Shree Ganesh Traders'),
        allowed: () => true,
        clearAll: () => {
          cart.clear()
          payments.reset()
          customer.clear()
        },
        endOnlineEdit: () => {
          calls.endOnlineEdit += 1
          editing.value = null
        },
        openDayClose: () => {
          calls.openDayClose += 1
        },
      })
      cart.replace([line(rice, 2)])
      customer.setWalkin('Ravi', '98450 12345')
      payments.open()
      payments.setCash(300)
      return { cart, payments, sale, editing }
    })!,
  }
}

/** Inside the desktop host with a local session; the outbox commands answer as the local store would. */
async function desktop(responders: Record<string, (args: Record<string, unknown> | undefined) => unknown> = {}): Promise<BridgeCall[]> {
  const calls = installFakeBridge({ sale_pending: () => [], sale_counts: () => ({ pending: 0, failed: 0 }), ...responders })
  await startLocalSession(TENANT)
  calls.length = 0
  return calls
}

const posWrites = (): SeenRequest[] => server.seen.filter((r) => r.path.startsWith('/api/sales/pos-invoices'))
const outboxCalls = (calls: BridgeCall[]) => calls.filter((c) => c.cmd === 'sale_enqueue' || c.cmd === 'sale_update')
const ONLINE_EDIT: EditState = { kind: 'online', id: 42, number: 'POS/0042', date: '2026-12-01' }
const QUEUED: EditState = { kind: 'queued', localId: '3f2a9c11-aaaa-4bbb-8ccc-dddddddddddd', reference: 'OFF-3F2A9C' }
const DRAFT: EditState = { kind: 'draft', id: 7 }

interface Route {
  host: 'browser' | 'desktop'
  paused?: boolean
  network?: 'up' | 'offline'
  edit: EditState
  /** The one request to the server, or the one outbox command. */
  to: string
  /** `draft` and `invoice_date` of the body sent or captured. */
  draft: boolean
  date: 'today' | '2026-12-01'
  reference: string | RegExp
  toast: string | null
}

describe('where a completed sale goes', () => {
  it.each<[string, Route]>([
    ['browser, new sale', { host: 'browser', edit: null, to: 'POST sales/pos-invoices', draft: false, date: 'today', reference: 'POS/0901', toast: null }],
    ['browser, online edit', { host: 'browser', edit: ONLINE_EDIT, to: 'PUT sales/pos-invoices/42', draft: false, date: '2026-12-01', reference: 'POS/42', toast: null }],
    ['browser, server draft', { host: 'browser', edit: DRAFT, to: 'PUT sales/pos-invoices/7/draft', draft: false, date: 'today', reference: '', toast: 'Draft saved' }],
    ['desktop online', { host: 'desktop', edit: null, to: 'POST sales/pos-invoices', draft: false, date: 'today', reference: 'POS/0901', toast: null }],
    ['desktop offline', { host: 'desktop', network: 'offline', edit: null, to: 'sale_enqueue', draft: false, date: 'today', reference: /^OFF-[0-9A-F]{6}$/, toast: 'Saved (offline)' }],
    ['desktop, invoice later', { host: 'desktop', paused: true, edit: null, to: 'sale_enqueue', draft: true, date: 'today', reference: /^OFF-[0-9A-F]{6}$/, toast: 'Saved — invoice later' }],
    ['desktop, invoice later, online edit', { host: 'desktop', paused: true, edit: ONLINE_EDIT, to: 'PUT sales/pos-invoices/42', draft: false, date: '2026-12-01', reference: 'POS/42', toast: null }],
    ['desktop, invoice later, server draft', { host: 'desktop', paused: true, edit: DRAFT, to: 'PUT sales/pos-invoices/7/draft', draft: true, date: 'today', reference: '', toast: 'Draft saved' }],
    ['desktop offline, queued sale', { host: 'desktop', network: 'offline', edit: QUEUED, to: 'sale_update', draft: false, date: 'today', reference: 'OFF-3F2A9C', toast: null }],
    ['desktop online, queued sale', { host: 'desktop', edit: QUEUED, to: 'sale_update', draft: false, date: 'today', reference: 'OFF-3F2A9C', toast: null }],
  ])('%s', async (_label, r) => {
    const bridge = r.host === 'desktop' ? await desktop() : []
    if (r.paused) usePosOutbox().setPaused(true)
    if (r.network === 'offline') useConnectionStore().windowWentOffline()
    const { cart, payments, sale, editing, calls } = checkout(r.edit)
    const today = new Date().toISOString().slice(0, 10)
    await sale.complete()

    const sent = posWrites().map((q) => `${q.method} ${q.path.slice('/api/'.length)}`)
    const captured = outboxCalls(bridge)
    expect([...sent, ...captured.map((c) => c.cmd)]).toEqual([r.to])
    const body = (sent.length ? JSON.parse(posWrites()[0].body) : (captured[0].args?.payload as { invoice: unknown }).invoice) as Record<string, unknown>
    expect(body).toMatchObject({
      draft: r.draft,
      invoice_date: r.date === 'today' ? today : r.date,
      bill_amount: TOTAL,
      customer_name: 'Ravi',
      customer_phone: '9845012345',
      payment_methods: [{ payment_method_id: CASH.id, amount: TOTAL }],
    })
    // Online saves carry a key; a draft save is a plain PUT and the outbox keeps its own key.
    if (sent.length) expect(posWrites()[0].headers['idempotency-key'] !== undefined).toBe(r.to !== 'PUT sales/pos-invoices/7/draft')

    expect(toasts.map((t) => t.summary)).toEqual(r.toast ? [r.toast] : [])
    expect(cart.cart.value).toEqual([])
    expect(payments.visible.value).toBe(false)
    if (r.edit?.kind === 'draft') {
      expect([sale.completed.value, calls.openDayClose]).toEqual([null, 1])
      return
    }
    expect(sale.completed.value?.reference).toMatch(r.reference)
    expect(sale.completed.value?.slip).toMatchObject({ reference: sale.completed.value?.reference, offline: r.to.startsWith('sale_'), grandTotal: TOTAL, partyName: 'Ravi' })
    if (captured.length) {
      const payload = captured[0].args?.payload as { slip: { reference: string } }
      expect(payload.slip.reference).toBe(sale.completed.value?.reference)
    }
    if (r.to === 'sale_update') expect(captured[0].args?.localId).toBe(QUEUED.localId)
    // An online edit ends once it is saved; other edits are not the sale's to end.
    expect(calls.endOnlineEdit).toBe(r.edit?.kind === 'online' ? 1 : 0)
    if (r.edit?.kind === 'online') expect(editing.value).toBeNull()
  })
})

type Answer = { status: number; body?: unknown } | 'drop'

describe('failed saves, retries and repeated presses', () => {
  it.each<[string, 'the same' | 'a new', Answer, string]>([
    ['409', 'the same', { status: 409, body: { message: 'Duplicate request.' } }, 'Duplicate request.'],
    ['422', 'a new', { status: 422, body: { message: 'Insufficient stock for Rice 1kg.' } }, 'Insufficient stock for Rice 1kg.'],
    ['500', 'the same', { status: 500, body: { message: 'Server error.' } }, 'Server error.'],
    ['network error', 'the same', 'drop', ''],
  ])('%s: nothing is reported done, the cart stays, and the retry goes out with %s key', async (_label, key, answer, detail) => {
    let first = true
    handle = (req, res) => {
      if (!first) return answerAll(req, res)
      first = false
      if (answer === 'drop') res.socket?.destroy()
      else sendJson(res, answer.status, answer.body ?? {})
    }
    const { cart, payments, sale } = checkout()
    await sale.complete()

    expect(sale.completed.value).toBeNull()
    expect(cart.cart.value.map((l) => [l.item.id, l.qty])).toEqual([[rice.id, 2]])
    expect([payments.visible.value, payments.state.value.cash]).toEqual([true, 300])
    expect(toasts).toHaveLength(1)
    expect(toasts[0]).toMatchObject({ severity: 'error', summary: 'Error' })
    if (detail) expect(toasts[0].detail).toBe(detail)
    else expect(toasts[0].detail).not.toBe('')

    await sale.complete()
    const [failed, retried] = posWrites().map((r) => r.headers['idempotency-key'])
    expect(retried === failed).toBe(key === 'the same')
    expect(sale.completed.value?.reference).toBe('POS/0901')
    expect(cart.cart.value).toEqual([])
  })

  it.each([
    ['the same sale', false, true],
    ['a changed sale', true, false],
  ])('desktop: an online save that got no answer, captured once the connection is down: %s keeps its key = %s', async (_label, change, same) => {
    const bridge = await desktop()
    handle = (_req, res) => {
      res.socket?.destroy()
    }
    const { cart, payments, sale } = checkout()
    await sale.complete()
    expect(sale.completed.value).toBeNull()
    useConnectionStore().windowWentOffline()
    if (change) {
      cart.replace([line(rice, 1)])
      payments.open()
      payments.setCash(200)
    }
    await sale.complete()

    const sentKey = posWrites()[0].headers['idempotency-key']
    const captured = outboxCalls(bridge)
    expect(captured.map((c) => c.cmd)).toEqual(['sale_enqueue'])
    expect(captured[0].args?.idempotencyKey === sentKey).toBe(same)
  })

  it('a second Complete while the first save runs sends nothing more', async () => {
    const { sale } = checkout()
    const first = sale.complete()
    expect(sale.saving.value).toBe(true)
    await sale.complete()
    await first
    expect(posWrites()).toHaveLength(1)
    expect(sale.completed.value?.reference).toBe('POS/0901')
  })

  it('after a sale is saved, the next sale gets a key of its own', async () => {
    const { cart, payments, sale } = checkout()
    await sale.complete()
    cart.replace([line(rice, 1)])
    payments.open()
    payments.setCash(200)
    await sale.complete()
    const keys = posWrites().map((r) => r.headers['idempotency-key'])
    expect(keys).toHaveLength(2)
    expect(keys[0]).not.toBe(keys[1])
  })

  it.each<[string, EditState, 'offline' | 'enqueue refused' | 'update refused' | 422, string]>([
    ['online edit while the desktop is offline', ONLINE_EDIT, 'offline', 'You are offline. Creating, editing and deleting are disabled until you reconnect.'],
    ['server draft while the desktop is offline', DRAFT, 'offline', 'You are offline. Creating, editing and deleting are disabled until you reconnect.'],
    ['server draft refused by the server', DRAFT, 422, 'The draft is already invoiced.'],
    ['capture the local store refuses', null, 'enqueue refused', 'disk I/O error'],
    ['queued-sale correction the local store refuses', QUEUED, 'update refused', 'sale is already synced'],
  ])('%s: an error, nothing reported done, the cart kept', async (_label, edit, failure, detail) => {
    await desktop({
      sale_enqueue: () => {
        throw new Error('disk I/O error')
      },
      sale_update: () => {
        throw new Error('sale is already synced')
      },
    })
    if (failure === 'offline' || failure === 'enqueue refused') useConnectionStore().windowWentOffline()
    handle = (_req, res) => sendJson(res, 422, { message: 'The draft is already invoiced.' })
    const { cart, sale, calls } = checkout(edit)
    await sale.complete()

    expect(sale.completed.value).toBeNull()
    expect(cart.cart.value.map((l) => [l.item.id, l.qty])).toEqual([[rice.id, 2]])
    expect(toasts).toEqual([expect.objectContaining({ severity: 'error', summary: 'Error', detail })])
    expect([calls.endOnlineEdit, calls.openDayClose]).toEqual([0, 0])
    expect(sale.saving.value).toBe(false)
  })
})
