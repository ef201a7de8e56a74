import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { createApp, defineComponent, effectScope } from 'vue'
import type { EffectScope } from 'vue'
import { createMemoryHistory, createRouter } from 'vue-router'
import type { Router } from 'vue-router'
import { useConnectionStore } from '@shell/connection'
import { pageNavigation } from '@shell/navigation'
import { useSessionStore } from '@shell/session'
import { POS_KEPT_SALE_KEY } from '@shell/storageKeys'
import { useConnectionOverlay } from '@shell/useConnectionOverlay'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { LoopbackServer } from '@shell/testing/loopbackServer'
import { setToastSink } from '@shell/toasts'
import type { ToastMessage } from '@shell/toasts'
import { usePosCheckout } from './usePosCheckout'
import { signInAgainst } from '@shell/testing/signedInClient'

// How the page opens from its address: `hold_edit`, else `edit_id`, else `draft_id`. Browser mode,
// the real REST client against a loopback server.

const OPTIONS = {
  items: [{ id: 11, name: 'Rice 1kg', sku: 'RICE1', units: [{ id: 1, name: 'Pcs', conversion_rate: 1, is_base: true }], unit_id: 1, unit_name: 'Pcs', sale_price: 100, mrp: 110, current_stock: 10, tax_id: 5, tax_rate: 18 }],
  categories: [],
  companies: [],
  warehouses: [
    { id: 1, name: 'Main Godown' },
    { id: 3, name: 'Shop' },
  ],
  customers: [{ id: 5, name: 'Asha Traders', phone: '9845012345' }],
  system_cash_payment_method: { id: 1, name: 'Cash' },
  pos_payment_default: null,
  primary_price_category: { id: 1, name: 'Retail' },
}
const INVOICE_42 = {
  id: 42,
  invoice_number: 'POS/0042',
  invoice_date: '2026-12-01T00:00:00.000000Z',
  warehouse_id: 3,
  customer_id: 5,
  customer_name: 'Asha Traders',
  items: [{ item_id: 11, unit_id: 1, quantity: 2, unit_price: 100, tax_id: 5, tax_rate: 18 }],
  payment_transactions: [{ payment_method_id: 1, amount: 236 }],
}
const DRAFT_7 = {
  id: 7,
  pos_draft_data: { invoice: { warehouse_id: 3, customer_id: null, customer_name: 'Ravi', customer_phone: '9845012345', items: [{ item_id: 11, unit_id: 1, quantity: 1, unit_price: 100 }] } },
}

let server: LoopbackServer
let toasts: ToastMessage[]
/** Statuses of the next POS invoice saves (create, or update of 42); a save succeeds when none is left. */
let createAnswers: number[] = []
let scope: EffectScope | null = null

beforeAll(async () => {
  server = await startLoopbackServer((req, res) => {
    const path = req.path.replace(/\?.*$/, '')
    if (path === '/api/sales/pos-invoices/options') return sendJson(res, 200, { data: OPTIONS })
    if (path === '/api/sales/pos/context') return sendJson(res, 200, { data: { schedule: { enforced: false }, active_shift: null } })
    if (path.startsWith('/api/master/inventory/warehouse-items/warehouses/')) return sendJson(res, 200, { data: { warehouse_items: [{ item_id: 11, current_stock: 10 }] } })
    if (req.method === 'PUT' && path === '/api/sales/pos-invoices/42') {
      const status = createAnswers.shift() ?? 200
      return sendJson(res, status, status === 200 ? { data: { id: 42, invoice_id: 'POS/0042' } } : { message: 'Duplicate request.' })
    }
    if (path === '/api/sales/pos-invoices/42') return sendJson(res, 200, { data: INVOICE_42 })
    if (path === '/api/sales/pos-invoices/7/draft') return sendJson(res, 200, { data: DRAFT_7 })
    if (req.method === 'POST' && path === '/api/sales/pos-invoices') {
      const status = createAnswers.shift() ?? 201
      return sendJson(res, status, status === 201 ? { data: { id: 901, invoice_id: 'POS/0901' } } : { message: 'Duplicate request.' })
    }
    if (path === '/api/sales/credit-notes') return sendJson(res, 200, { data: { data: [], total: 0, per_page: 100, current_page: 1, last_page: 1 } })
    return sendJson(res, 404, { message: 'POS invoice not found.' })
  })
})
afterAll(() => server.close())

beforeEach(() => {
  setActivePinia(createPinia())
  signInAgainst(server, 7)
  server.seen.length = 0
  createAnswers = []
  toasts = []
  setToastSink((t) => toasts.push(t))
  vi.spyOn(pageNavigation, 'assign').mockImplementation(() => {})
})
afterEach(() => {
  scope?.stop()
  scope = null
  setToastSink(null)
})

async function openAt(address: string): Promise<{ pos: ReturnType<typeof usePosCheckout>; router: Router }> {
  const Blank = defineComponent({ render: () => null })
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', component: Blank },
      { path: '/pos', component: Blank },
      { path: '/pos/day-close', component: Blank },
    ],
  })
  const app = createApp(Blank)
  app.use(router)
  await router.push(address)
  scope = effectScope()
  const pos = app.runWithContext(() => scope!.run(() => usePosCheckout())!)
  await pos.start()
  // Let the address change and the stock load settle.
  await new Promise((resolve) => setTimeout(resolve, 20))
  return { pos, router }
}

/** The loads of an edit, leaving out the start-up calls every opening makes. */
const editLoads = (): string[] =>
  server.seen.map((r) => r.path.replace(/\?.*$/, '').slice('/api/'.length)).filter((p) => /^sales\/pos-invoices\/\d+(\/draft)?$/.test(p))

interface Opened {
  loads: string[]
  edit: unknown
  query: Record<string, string>
  warehouse: number
  lines: Array<[number, number]>
  customer: { customerId: number | null; walkinName: string }
  toast: string | null
}

describe('opening the POS page from its address', () => {
  it.each<[string, Opened]>([
    ['/pos', { loads: [], edit: null, query: {}, warehouse: 1, lines: [], customer: { customerId: null, walkinName: '' }, toast: null }],
    [
      '/pos?edit_id=42',
      {
        loads: ['sales/pos-invoices/42'],
        edit: { kind: 'online', id: 42, number: 'POS/0042', date: '2026-12-01' },
        query: { edit_id: '42' },
        warehouse: 3,
        lines: [[11, 2]],
        customer: { customerId: 5, walkinName: '' },
        toast: null,
      },
    ],
    [
      '/pos?draft_id=7',
      {
        loads: ['sales/pos-invoices/7/draft'],
        edit: { kind: 'draft', id: 7 },
        query: {},
        warehouse: 3,
        lines: [[11, 1]],
        customer: { customerId: null, walkinName: 'Ravi' },
        toast: 'Editing uninvoiced sale',
      },
    ],
    [
      '/pos?draft_id=7&edit_id=42',
      {
        loads: ['sales/pos-invoices/42'],
        edit: { kind: 'online', id: 42, number: 'POS/0042', date: '2026-12-01' },
        query: { edit_id: '42', draft_id: '7' },
        warehouse: 3,
        lines: [[11, 2]],
        customer: { customerId: 5, walkinName: '' },
        toast: null,
      },
    ],
    // No local store in a browser: a queued sale is never found, and it is checked before the others.
    ['/pos?hold_edit=3f2a9c11&edit_id=42', { loads: [], edit: null, query: { edit_id: '42' }, warehouse: 1, lines: [], customer: { customerId: null, walkinName: '' }, toast: 'Uninvoiced sale not found' }],
    ['/pos?edit_id=99', { loads: ['sales/pos-invoices/99'], edit: null, query: { edit_id: '99' }, warehouse: 1, lines: [], customer: { customerId: null, walkinName: '' }, toast: 'Load Failed' }],
    ['/pos?draft_id=8', { loads: ['sales/pos-invoices/8/draft'], edit: null, query: { draft_id: '8' }, warehouse: 1, lines: [], customer: { customerId: null, walkinName: '' }, toast: 'Load Failed' }],
    ['/pos?edit_id=abc', { loads: [], edit: null, query: { edit_id: 'abc' }, warehouse: 1, lines: [], customer: { customerId: null, walkinName: '' }, toast: null }],
  ])('%s', async (address, expected) => {
    const { pos, router } = await openAt(address)
    expect({
      loads: editLoads(),
      edit: pos.edit.value,
      query: router.currentRoute.value.query,
      warehouse: pos.warehouseId.value,
      lines: pos.cart.cart.value.map((l) => [l.item.id, l.qty]),
      customer: { customerId: pos.customer.state.value.customerId, walkinName: pos.customer.state.value.walkinName },
      toast: toasts.find((t) => t.severity !== 'success')?.summary ?? null,
    }).toEqual(expected)
    expect(pos.loadError.value).toBeNull()
  })

  it('a failed load names the server message, and the page is left for a new sale', async () => {
    const { pos } = await openAt('/pos?edit_id=99')
    expect(toasts).toEqual([expect.objectContaining({ severity: 'error', summary: 'Load Failed', detail: 'POS invoice not found.' })])
    expect(pos.edit.value).toBeNull()
  })
})

describe('emptying the cart during an edit', () => {
  // The next sale on the emptied cart must not overwrite the invoice or draft being edited.
  it.each([
    ['Reset, online edit', '/pos?edit_id=42', 'reset'],
    ['Hold, online edit', '/pos?edit_id=42', 'hold'],
    ['Reset, server draft', '/pos?draft_id=7', 'reset'],
    ['Hold, server draft', '/pos?draft_id=7', 'hold'],
  ] as const)('%s ends the edit and clears its address', async (_label, address, action) => {
    const { pos, router } = await openAt(address)
    expect(pos.edit.value).not.toBeNull()
    pos[action]()
    await new Promise((resolve) => setTimeout(resolve, 20))
    expect(pos.cart.cart.value).toEqual([])
    expect(pos.edit.value).toBeNull()
    expect(router.currentRoute.value.query).toEqual({})
  })
})

describe('a sale in progress when a duplicate-request answer forces a reload', () => {
  const creates = () => server.seen.filter((r) => r.method === 'POST' && r.path === '/api/sales/pos-invoices')

  /** Two rice, a walk-in and a fare in the cart, 300 cash, Complete Sale; the server answers 409. */
  async function completeInto409(pos: ReturnType<typeof usePosCheckout>): Promise<void> {
    const rice = pos.catalogue.index.value.items[0]
    pos.selectWarehouse(3)
    pos.cart.addOne(rice)
    pos.cart.addOne(rice)
    pos.cart.setFare(20)
    pos.customer.setWalkin('Ravi', '98450 12345')
    pos.payments.open()
    pos.payments.setCash(300)
    createAnswers = [409]
    await pos.sale.complete()
  }

  /** The page opened anew, as the reload does: a fresh store, nothing of the old page but web storage. */
  async function reloaded(address = '/pos'): Promise<ReturnType<typeof usePosCheckout>> {
    scope?.stop()
    setActivePinia(createPinia())
    useSessionStore().initializeAuth()
    toasts = []
    return (await openAt(address)).pos
  }

  beforeEach(() => {
    useSessionStore().initializeAuth()
    vi.spyOn(pageNavigation, 'reload').mockImplementation(() => {})
  })
  afterEach(() => vi.useRealTimers())

  it.each([
    ['the unchanged sale goes out under the same key', false],
    ['a changed sale gets a new key', true],
  ])('the cart comes back after the reload; %s', async (_label, change) => {
    const first = (await openAt('/pos')).pos
    await completeInto409(first)
    expect(useConnectionStore().status).toBe('stale')
    expect(localStorage.getItem(POS_KEPT_SALE_KEY)).not.toBeNull()

    const pos = await reloaded()
    expect(toasts.map((t) => t.summary)).toEqual(['Sale restored'])
    expect({
      lines: pos.cart.cart.value.map((l) => [l.item.id, l.qty, l.unitPrice]),
      fare: pos.cart.fare.value,
      customer: pos.customer.state.value,
      warehouse: pos.warehouseId.value,
    }).toEqual({ lines: [[11, 2, 100]], fare: 20, customer: { customerId: null, walkinName: 'Ravi', walkinPhone: '9845012345' }, warehouse: 3 })
    // Still kept: it is the sale in progress until it is completed.
    expect(localStorage.getItem(POS_KEPT_SALE_KEY)).not.toBeNull()

    if (change) pos.cart.setQty(pos.cart.cart.value[0], 3)
    pos.payments.open()
    pos.payments.setCash(400)
    await pos.sale.complete()
    expect(pos.sale.completed.value?.reference).toBe('POS/0901')
    const [failed, retried] = creates().map((r) => r.headers['idempotency-key'])
    expect(failed).toMatch(/^[0-9a-f-]{36}$/)
    expect(retried === failed).toBe(!change)
    if (!change) expect(creates()[1].body).toBe(creates()[0].body)
    expect(localStorage.getItem(POS_KEPT_SALE_KEY)).toBeNull()
  })

  it('a sale in progress comes back after a reload or a crash of the window; a completed sale does not', async () => {
    const first = (await openAt('/pos')).pos
    const rice = first.catalogue.index.value.items[0]
    first.selectWarehouse(3)
    first.cart.addOne(rice)
    first.cart.addOne(rice)
    first.cart.setFare(20)
    // Kept a moment after the change, with no page-hide event (a crash sends none).
    await new Promise((resolve) => setTimeout(resolve, 400))
    expect(localStorage.getItem(POS_KEPT_SALE_KEY)).not.toBeNull()

    const pos = await reloaded()
    expect(toasts.map((t) => t.summary)).toEqual(['Sale restored'])
    expect([pos.cart.cart.value.map((l) => [l.item.id, l.qty, l.unitPrice]), pos.cart.fare.value, pos.warehouseId.value]).toEqual([[[11, 2, 100]], 20, 3])
    pos.payments.open()
    pos.payments.setCash(300)
    await pos.sale.complete()
    expect(pos.sale.completed.value?.reference).toBe('POS/0901')
    expect(localStorage.getItem(POS_KEPT_SALE_KEY)).toBeNull()
    expect(creates()).toHaveLength(1)

    const next = await reloaded()
    expect([next.cart.cart.value, toasts]).toEqual([[], []])
  })

  it('an online edit is restored as that edit with its changed lines, not loaded again, and saved under its key', async () => {
    const first = (await openAt('/pos?edit_id=42')).pos
    first.cart.setQty(first.cart.cart.value[0], 3)
    first.payments.open()
    first.payments.setCash(400)
    createAnswers = [409]
    await first.sale.complete()
    expect(useConnectionStore().status).toBe('stale')
    const firstKey = server.seen.find((r) => r.method === 'PUT')?.headers['idempotency-key']
    expect(firstKey).toMatch(/^[0-9a-f-]{36}$/)
    server.seen.length = 0

    const pos = await reloaded('/pos?edit_id=42')
    expect(editLoads()).toEqual([])
    expect(pos.edit.value).toEqual({ kind: 'online', id: 42, number: 'POS/0042', date: '2026-12-01' })
    expect(pos.cart.cart.value.map((l) => [l.item.id, l.qty])).toEqual([[11, 3]])
    expect(pos.customer.state.value.customerId).toBe(5)
    expect(toasts.map((t) => t.summary)).toEqual(['Sale restored'])

    pos.payments.open()
    pos.payments.setCash(400)
    await pos.sale.complete()
    const updates = server.seen.filter((r) => r.method === 'PUT')
    expect(updates.map((r) => [r.path, r.headers['idempotency-key']])).toEqual([['/api/sales/pos-invoices/42', firstKey]])
    expect(pos.sale.completed.value?.reference).toBe('POS/0042')
    expect(pos.edit.value).toBeNull()
  })

  it('a device that refuses to keep the sale still shows the error, keeps the cart and reloads', async () => {
    const setItem = Storage.prototype.setItem
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === POS_KEPT_SALE_KEY) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError')
      setItem.call(this, key, value)
    })
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const pos = (await openAt('/pos')).pos
    await completeInto409(pos)
    expect(toasts).toEqual([expect.objectContaining({ severity: 'error', summary: 'Error', detail: 'Duplicate request.' })])
    expect(pos.cart.cart.value.map((l) => [l.item.id, l.qty])).toEqual([[11, 2]])
    expect(localStorage.getItem(POS_KEPT_SALE_KEY)).toBeNull()

    vi.useFakeTimers()
    scope!.run(() => useConnectionOverlay())
    vi.advanceTimersByTime(5000)
    expect(pageNavigation.reload).toHaveBeenCalledTimes(1)
  })

  it('an empty cart keeps nothing, and a page opened without a kept sale starts empty', async () => {
    const pos = (await openAt('/pos')).pos
    useConnectionStore().markStale()
    expect(localStorage.getItem(POS_KEPT_SALE_KEY)).toBeNull()
    const next = await reloaded()
    expect([next.cart.cart.value, toasts]).toEqual([[], []])
    expect(pos.loadError.value).toBeNull()
  })
})

