import { inventoryApi, masterApi, purchaseApi } from '@api/moduleClients'
import { asPaginator } from '@api/resourceClient'
import type { Row } from '@api/resourceClient'
import { storedAnswer } from '@offline/storedAnswer'
import { usePartyDrawer } from '@pages/master/parties/usePartyDrawer'
import { isRecord } from '@shell/isRecord'
import { itemOptionsSchema } from '@pages/common/documents/documentSchemas'
import { ITEM_SEARCH } from '@pages/common/documents/itemSearch'
import type { TaxRecord, UnitRecord } from '@pages/common/documents/documentSchemas'
import { itemOptionsAnswer, paymentMethodsAnswer, salesSettingsAnswer } from '@pages/common/documents/keptAnswers'
import type { PaymentMethod } from './purchaseBill'

export interface BillOptions {
  suppliers: Array<{ id: number; name: string; state_code?: string | null }>
  warehouses: Array<{ id: number; name: string }>
}

export interface StockFacts {
  current_stock: number
  threshold_qty: number | null
}

const rows = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : [])

/** The REST calls of the purchase bill form. */
export const purchaseBillClient = {
  paymentMethods: async (): Promise<PaymentMethod[]> => asPaginator<PaymentMethod>(await paymentMethodsAnswer()).data,
  billOptions: async (): Promise<BillOptions> => {
    const o = await storedAnswer('purchase/invoices/options', () => purchaseApi.call('GET purchase/invoices/options'))
    const r = isRecord(o) ? o : {}
    return { suppliers: rows(r.suppliers ?? r.vendors), warehouses: rows(r.warehouses) }
  },
  // From the store's mirrored items when the service cannot be reached.
  items: async (): Promise<unknown[]> => (await inventoryApi.resource<Row>('master/items').list({ per_page: 500 })).data,
  /** Items whose name, SKU or barcode holds the text, from the server: the form loads only the first 500. */
  searchItems: async (text: string): Promise<unknown[]> => (await inventoryApi.resource<Row>('master/items').list(ITEM_SEARCH(text))).data,
  /** One item's record, for a line whose item the loaded list does not hold. */
  item: async (id: number): Promise<unknown> => inventoryApi.resource<Row>('master/items').get(id),
  itemOptions: async (): Promise<{ units: UnitRecord[]; taxes: TaxRecord[] }> => {
    const parsed = itemOptionsSchema.safeParse(await itemOptionsAnswer())
    return parsed.success ? { units: parsed.data.units, taxes: parsed.data.taxes } : { units: [], taxes: [] }
  },
  salesSettings: async (): Promise<Row> => {
    const o = await salesSettingsAnswer()
    return isRecord(o) ? o : {}
  },
  supplierBalance: async (id: number): Promise<number | null> => {
    const party = await masterApi.resource<Row>('master/parties').get(id)
    return typeof party.balance === 'number' ? party.balance : null
  },
  supplierOrders: async (id: number): Promise<Row[]> => (await purchaseApi.resource<Row>('purchase/orders').list({ supplier_ids: id, per_page: 100 })).data,
  stockFacts: async (warehouseId: number, itemId: number): Promise<StockFacts> => {
    const o = await inventoryApi.call<unknown>('GET master/inventory/warehouse-items/warehouses/{id}/items/{id}', { ids: [warehouseId, itemId] })
    const r = isRecord(o) ? o : {}
    return { current_stock: typeof r.current_stock === 'number' ? r.current_stock : 0, threshold_qty: typeof r.threshold_qty === 'number' ? r.threshold_qty : null }
  },
  lookup: (code: string): Promise<Row> => inventoryApi.call<Row>('GET master/items/lookup', { params: { code } }),
  load: (id: number): Promise<Row> => purchaseApi.resource<Row>('purchase/invoices').get(id),
  copyData: (id: number): Promise<Row> => purchaseApi.call<Row>('GET purchase/invoices/{id}/copy-data', { ids: [id] }),
  search: async (text: string): Promise<Row[]> => (await purchaseApi.resource<Row>('purchase/invoices').list(ITEM_SEARCH(text))).data,
  create: (body: Record<string, unknown>, key: string): Promise<Row> => purchaseApi.resource<Row>('purchase/invoices').create(body, key),
  update: (id: number, body: Record<string, unknown>, key: string): Promise<Row> => purchaseApi.resource<Row>('purchase/invoices').update(id, body, key),
  /** A typed supplier name that matches nobody opens the party form with it; the saved party, or null. */
  createSupplier: (name: string): Promise<Row | null> => usePartyDrawer().open({ name, type: 'supplier' }),
}

export type PurchaseBillClient = typeof purchaseBillClient
