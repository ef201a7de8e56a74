import { describe, expect, it } from 'vitest'
import { effectScope } from 'vue'
import { makeApiError } from '@shell/apiError'
import { setToastSink } from '@shell/toasts'
import type { ToastMessage } from '@shell/toasts'
import { UNREACHABLE_SAVE_MESSAGE } from '@pages/common/documents/idempotencyKey'
import type { Row } from '@api/resourceClient'
import type { PurchaseBillClient } from './purchaseBillClient'
import { usePurchaseBill } from './usePurchaseBill'

// Items the server holds beyond the 500 the form loads.
const farItems = [
  { id: 701, name: 'Basmati Rice 25kg #701', barcode: '8900000000701', is_active: true, tax_id: 1, purchase_price: 1200, units: [{ unit_id: 1, name: 'PCS', conversion_rate: 1, is_base: true }] },
  { id: 702, name: 'Ghee 1 L #702', barcode: '8900000000702', is_active: true, tax_id: 1, is_tax_inclusive: true, purchase_price: 590, units: [{ unit_id: 1, name: 'PCS', conversion_rate: 1, is_base: true }] },
]

// A client whose create answers are scripted, to reach the 409 and 422 paths the demo service does not give on demand.
function scriptedClient(answers: Array<Row | ReturnType<typeof makeApiError>>) {
  const keys: string[] = []
  const bodies: Array<Record<string, unknown>> = []
  const client: PurchaseBillClient = {
    paymentMethods: async () => [
      { id: 1, name: 'Cash', type: 'cash', is_active: true, default_contexts: ['sales_invoice'] },
      { id: 3, name: 'HDFC', type: 'bank', is_active: true, has_cheque_facility: true, default_contexts: ['purchase_invoice'] },
    ],
    billOptions: async () => ({ suppliers: [{ id: 40, name: 'Supplier', state_code: '27' }], warehouses: [{ id: 5, name: 'Main' }, { id: 6, name: 'Shop' }] }),
    items: async () => [{ id: 7, name: 'Pen', is_active: true, tax_id: 1, purchase_price: 30, units: [{ unit_id: 1, name: 'PCS', conversion_rate: 1, is_base: true }] }],
    itemOptions: async () => ({ units: [{ id: 1, name: 'Pieces', short_name: 'PCS' }], taxes: [{ id: 1, name: 'GST 18%', rate: 18 }] }),
    salesSettings: async () => ({}),
    supplierBalance: async () => 0,
    supplierOrders: async () => [],
    stockFacts: async () => ({ current_stock: 0, threshold_qty: null }),
    searchItems: async (text) => farItems.filter((i) => i.name.toLowerCase().includes(text.toLowerCase())),
    lookup: async (code) => {
      const hit = farItems.find((i) => i.barcode === code)
      if (!hit) throw makeApiError('No item', 404)
      return hit
    },
    item: async (id) => {
      const hit = farItems.find((i) => i.id === id)
      if (!hit) throw makeApiError('No item', 404)
      return hit
    },
    load: async () => ({
      id: 12, invoice_number: 'BILL-12', vendor_id: 40, warehouse_id: 5, invoice_date: '2026-04-01', payment_method_id: 1,
      // A line of a far item stored without its inclusive flag: the item's own record says it.
      items: [{ item_id: 702, unit_id: 1, quantity: 1, unit_price: 590, conversion_rate: 1, tax_id: 1 }],
    }),
    copyData: async () => ({}),
    search: async () => [],
    create: async (body, key) => {
      keys.push(key)
      bodies.push(body)
      const next = answers.shift()
      if (!next || 'message' in next) throw next ?? makeApiError('no answer')
      return next
    },
    update: async () => ({}),
    createSupplier: async () => ({}),
  }
  return { client, keys, bodies }
}

describe('saving a new bill', () => {
  it('repeats the key after a 409, makes a new one after a 422, and resets for the next bill with the same payment', async () => {
    const { client, keys, bodies } = scriptedClient([
      makeApiError('Duplicate request', 409),
      makeApiError('The given data was invalid.', 422, { vendor_id: ['Vendor is required.'] }),
      { id: 99, invoice_number: 'BILL-1' },
    ])
    const scope = effectScope()
    const bill = scope.run(() => usePurchaseBill(client))!
    expect(await bill.open(null, null)).toBe(true)
    expect(bill.form.value).toMatchObject({ warehouse_id: 5, payment_method_id: 3 })
    await bill.chooseSupplier(40)
    bill.form.value.is_cheque = true
    bill.chooseEntryItem(7)
    bill.setEntry({ quantity: 2 })
    bill.addEntry()

    expect(await bill.save()).toBeNull()
    expect(await bill.save()).toBeNull()
    expect(await bill.save()).toBe('created')
    expect(keys[1]).toBe(keys[0])
    expect(keys[2]).not.toBe(keys[1])
    // 2 × 30 = 60 with 18 % on top: 70.80, rounded off to 71.
    expect(bodies[2]).toMatchObject({ purchase_value: 60, tax_amount: 10.8, round_off: 0.2, bill_amount: 71 })
    expect(bill.saved.value).toEqual({ id: 99, number: 'BILL-1' })
    expect(bill.form.value).toMatchObject({ vendor_id: null, items: [], warehouse_id: 5, payment_method_id: 3, is_cheque: true })
    scope.stop()
  })

  it('refuses to send a bill without a supplier or lines', async () => {
    const { client, keys } = scriptedClient([])
    const scope = effectScope()
    const bill = scope.run(() => usePurchaseBill(client))!
    await bill.open(null, null)
    expect(await bill.save()).toBeNull()
    expect(keys).toEqual([])
    expect(bill.errors.value).toMatchObject({ vendor_id: 'Vendor is required', items: 'At least one item is required' })
    scope.stop()
  })

  it('a save that gets no answer says the server could not be reached and keeps everything on the form', async () => {
    const { client, keys } = scriptedClient([makeApiError('Network Error'), { id: 5, invoice_number: 'BILL-5' }])
    const toasts: ToastMessage[] = []
    setToastSink((m) => void toasts.push(m))
    const scope = effectScope()
    const bill = scope.run(() => usePurchaseBill(client))!
    await bill.open(null, null)
    await bill.chooseSupplier(40)
    bill.chooseEntryItem(7)
    bill.addEntry()
    const before = JSON.parse(JSON.stringify(bill.form.value)) as unknown

    expect(await bill.save()).toBeNull()
    expect(toasts.at(-1)).toMatchObject({ severity: 'error', summary: 'Save Failed', detail: UNREACHABLE_SAVE_MESSAGE })
    expect(bill.form.value).toEqual(before)
    expect(await bill.save()).toBe('created')
    expect(keys).toHaveLength(2)
    setToastSink(null)
    scope.stop()
  })
})

describe('the entry row', () => {
  it('refuses a quantity beyond any purchase with the reason and keeps the row as typed', async () => {
    const { client } = scriptedClient([])
    const toasts: ToastMessage[] = []
    setToastSink((m) => void toasts.push(m))
    const scope = effectScope()
    const bill = scope.run(() => usePurchaseBill(client))!
    await bill.open(null, null)
    await bill.chooseSupplier(40)
    bill.chooseEntryItem(7)
    bill.setEntry({ quantity: 1e9 })
    bill.addEntry()
    expect(bill.form.value.items).toEqual([])
    expect(bill.entry.value).toMatchObject({ item_id: 7, quantity: 1e9 })
    expect(toasts.at(-1)).toMatchObject({ severity: 'warn', summary: 'Check the line', detail: 'Quantity may not be more than 10,00,000' })
    bill.setEntry({ quantity: 12 })
    bill.addEntry()
    expect(bill.form.value.items).toMatchObject([{ item_id: 7, quantity: 12 }])
    setToastSink(null)
    scope.stop()
  })
})

describe('items beyond the loaded list', () => {
  it('are found on the server by barcode and by name, and recorded on the bill', async () => {
    const toasts: ToastMessage[] = []
    setToastSink((t) => toasts.push(t))
    const { client } = scriptedClient([])
    const scope = effectScope()
    const bill = scope.run(() => usePurchaseBill(client))!
    expect(await bill.open(null, null)).toBe(true)
    await bill.chooseSupplier(40)
    expect(await bill.scan('8900000000701')).toBe(true)
    expect(bill.form.value.items.map((l) => [l.item_id, l.quantity, l.unit_price])).toEqual([[701, 1, 1200]])
    expect(toasts).toEqual([])

    const fresh = scope.run(() => usePurchaseBill(client))!
    await fresh.open(null, null)
    await fresh.chooseSupplier(40)
    await fresh.searchItems('basmati')
    expect(fresh.activeItems.value.map((i) => i.id)).toContain(701)
    fresh.chooseEntryItem(701)
    fresh.addEntry()
    expect(fresh.form.value.items.map((l) => l.item_id)).toEqual([701])
    scope.stop()
    setToastSink(null)
  })
})

describe('items the loaded list does not hold', () => {
  it("a stored bill fetches its lines' items, so their taxes are worked out by the items' own rules", async () => {
    const { client } = scriptedClient([])
    const scope = effectScope()
    const bill = scope.run(() => usePurchaseBill(client))!
    expect(await bill.open(12, null)).toBe(true)
    expect(bill.items.value.has(702)).toBe(true)
    // 590 including 18 %: 590 − 590 ÷ 1.18 = 90 of tax inside; the total stays 590.
    expect(bill.form.value.items.map((l) => [l.item_id, l.tax_rate, l.tax_amount, l.is_tax_inclusive])).toEqual([[702, 18, 90, true]])
    expect(bill.totals.value.netTotal).toBe(590)
    scope.stop()
  })

  it('an item just made in the item form is chosen in the entry row without reading the list again', async () => {
    const { client } = scriptedClient([])
    let listReads = 0
    const counted: PurchaseBillClient = { ...client, items: async () => (listReads++, client.items()) }
    const scope = effectScope()
    const bill = scope.run(() => usePurchaseBill(counted))!
    await bill.open(null, null)
    await bill.chooseSupplier(40)
    bill.itemCreated({ id: 900, name: 'New Pen', is_active: true, tax_id: 1, purchase_price: 12, units: [{ unit_id: 1, name: 'PCS', conversion_rate: 1, is_base: true }] })
    expect(bill.entry.value).toMatchObject({ item_id: 900, unit_price: 12, tax_rate: 18 })
    expect(listReads).toBe(1)
    scope.stop()
  })
})
