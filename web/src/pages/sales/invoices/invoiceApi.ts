// The sales invoice form's REST calls, each answer checked against its schema.
import { z } from 'zod'
import { adminApi, inventoryApi, masterApi, salesApi } from '@api/moduleClients'
import { asPaginator } from '@api/resourceClient'
import { ITEM_SEARCH } from '@pages/common/documents/itemSearch'
import { storedAnswer } from '@offline/storedAnswer'
import {
  itemOptionsSchema, itemRecordSchema, partyContextSchema, paymentMethodSchema, stockFactsSchema, stockLevelRowsSchema, stockLevelsSchema,
} from '@pages/common/documents/documentSchemas'
import type { ItemRecord, PartyContext, PaymentMethod, StockFacts } from '@pages/common/documents/documentSchemas'
import { itemOptionsAnswer, paymentMethodsAnswer, salesSettingsAnswer } from '@pages/common/documents/keptAnswers'
import type { FinalizeBody, InvoiceBody } from './invoiceForm'
import {
  fulfilmentSchema, inventorySettingsSchema, invoiceListRowSchema, invoiceOptionsSchema, invoiceRecordSchema, salesOrderSchema,
  salesSettingsSchema, savedInvoiceSchema, taxSettingsSchema,
} from './invoiceSchemas'
import type { InvoiceListRow, InvoiceOptions, InvoiceRecord, SalesOrder, SalesSettings, SavedInvoice } from './invoiceSchemas'

const rows = <T extends z.ZodType>(schema: T, answer: unknown): Array<z.infer<T>> =>
  asPaginator(answer).data.flatMap((row) => {
    const parsed = schema.safeParse(row)
    return parsed.success ? [parsed.data] : []
  })

const invoices = () => salesApi.resource('sales/invoices')
const idHeader = (key: string) => ({ 'Idempotency-Key': key })

export async function loadPaymentMethods(): Promise<PaymentMethod[]> {
  return rows(paymentMethodSchema, await paymentMethodsAnswer())
}

export async function loadInvoiceOptions(): Promise<InvoiceOptions> {
  return invoiceOptionsSchema.parse(await storedAnswer('sales/invoices/options', () => salesApi.call('GET sales/invoices/options')))
}

/** The item list comes from the store's mirrored items when the service cannot be reached. */
export async function loadItems(): Promise<{ items: ItemRecord[]; units: z.infer<typeof itemOptionsSchema>['units']; taxes: z.infer<typeof itemOptionsSchema>['taxes'] }> {
  const [list, options] = await Promise.all([
    inventoryApi.resource('master/items').list({ per_page: 500 }),
    itemOptionsAnswer(),
  ])
  const parsed = itemOptionsSchema.parse(options)
  return { items: rows(itemRecordSchema, list), units: parsed.units, taxes: parsed.taxes }
}

/** Items whose name, SKU or barcode holds the text (the store's mirrored items when the service cannot be reached). */
export async function searchItems(text: string): Promise<ItemRecord[]> {
  return rows(itemRecordSchema, await inventoryApi.resource('master/items').list(ITEM_SEARCH(text)))
}

/** One item's facts, for a line whose item the loaded list does not hold. */
export async function loadItem(id: number): Promise<ItemRecord> {
  return itemRecordSchema.parse(await inventoryApi.resource('master/items').get(id))
}

export async function loadSalesSettings(): Promise<SalesSettings> {
  return salesSettingsSchema.parse(await salesSettingsAnswer())
}

export async function loadAllowNegativeStock(): Promise<boolean> {
  const answer = await storedAnswer('admin/settings/inventory', () => adminApi.call('GET admin/settings/inventory'))
  return inventorySettingsSchema.parse(answer).allow_negative_stock
}

export async function loadTaxSettings(): Promise<z.infer<typeof taxSettingsSchema>> {
  return taxSettingsSchema.parse(await adminApi.call('GET admin/settings/tax'))
}

export async function loadParty(id: number): Promise<PartyContext> {
  return partyContextSchema.parse(await masterApi.resource('master/parties').get(id))
}

export async function loadFulfilment(partyId: number): Promise<string> {
  const answer = fulfilmentSchema.parse(await salesApi.call('GET sales/fulfillment-preference', { params: { party_id: partyId } }))
  return answer.dispatch_type ?? 'store_pickup'
}

export async function loadOpenOrders(customerId: number): Promise<SalesOrder[]> {
  const list = await salesApi.resource('sales/orders').list({ customer_ids: customerId, per_page: 100 })
  return rows(salesOrderSchema, list).filter((o) => !o.converted_at)
}

export async function searchInvoices(search: string): Promise<InvoiceListRow[]> {
  return rows(invoiceListRowSchema, await invoices().list({ search, per_page: 30 }))
}

export async function loadInvoice(id: number | string): Promise<InvoiceRecord> {
  return invoiceRecordSchema.parse(await invoices().get(id))
}

export async function loadCopyData(id: number | string): Promise<InvoiceRecord> {
  return invoiceRecordSchema.parse(await salesApi.call('GET sales/invoices/{id}/copy-data', { ids: [id] }))
}

export async function loadStockFacts(warehouseId: number, itemId: number): Promise<StockFacts> {
  return stockFactsSchema.parse(
    await inventoryApi.call('GET master/inventory/warehouse-items/warehouses/{id}/items/{id}', { ids: [warehouseId, itemId] }),
  )
}

export async function loadWarehouseItemIds(warehouseId: number): Promise<Set<number>> {
  const answer = await inventoryApi.call('GET master/inventory/warehouse-items/warehouses/{id}/stock-levels', { ids: [warehouseId] })
  return new Set(stockLevelsSchema.parse(Array.isArray(answer) ? answer : asPaginator(answer).data).map((r) => r.item_id))
}

/** Stock facts of every item the warehouse lists, in one request (for the lines of a whole document). */
export async function loadWarehouseStock(warehouseId: number): Promise<Map<number, StockFacts>> {
  const answer = await inventoryApi.call('GET master/inventory/warehouse-items/warehouses/{id}/stock-levels', { ids: [warehouseId] })
  const rows = stockLevelRowsSchema.parse(Array.isArray(answer) ? answer : asPaginator(answer).data)
  return new Map(rows.map((r) => [r.item_id, { current_stock: r.current_stock, threshold_qty: r.threshold_qty }]))
}

/** The item a scanned code names, or null when nothing matches. */
export async function lookupItem(code: string): Promise<ItemRecord | null> {
  try {
    return itemRecordSchema.parse(await inventoryApi.call('GET master/items/lookup', { params: { code } }))
  } catch (e) {
    if (typeof e === 'object' && e !== null && 'status' in e && e.status === 404) return null
    throw e
  }
}

const body = (b: InvoiceBody | FinalizeBody) => b as unknown as Record<string, unknown>

export async function createInvoice(b: InvoiceBody, key: string): Promise<SavedInvoice> {
  return savedInvoiceSchema.parse(await invoices().create(body(b), key))
}

export async function createDraft(b: InvoiceBody, key: string): Promise<SavedInvoice> {
  return savedInvoiceSchema.parse(await salesApi.call('POST sales/invoices/drafts', { data: b, headers: idHeader(key) }))
}

export async function updateInvoice(id: number | string, b: InvoiceBody, key: string): Promise<SavedInvoice> {
  return savedInvoiceSchema.parse(await invoices().update(id, body(b), key))
}

export async function finalizeInvoice(id: number | string, b: FinalizeBody, key: string): Promise<SavedInvoice> {
  return savedInvoiceSchema.parse(await salesApi.call('POST sales/invoices/{id}/finalize', { ids: [id], data: b, headers: idHeader(key) }))
}
