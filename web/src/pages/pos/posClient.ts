// The POS page's server calls, all through the one REST door.
import { inventoryApi, masterApi, posApi, salesApi } from '@api/moduleClients'
import type { Row } from '@api/resourceClient'

const invoices = () => posApi.resource<Row>('sales/pos-invoices')

export const posClient = {
  // The catalogue comes from the items list, kept on the device; the answer carries the rest.
  options: () => posApi.call<unknown>('GET sales/pos-invoices/options', { params: { without_items: 1 } }),
  context: () => posApi.call<unknown>('GET sales/pos/context'),
  warehouseStock: (id: number) => inventoryApi.call<unknown>('GET master/inventory/warehouse-items/warehouses/{id}', { ids: [id] }),
  lookup: (code: string) => inventoryApi.call<unknown>('GET master/items/lookup', { params: { code } }),
  searchCustomers: (search: string) => masterApi.resource<Row>('master/parties').list({ search, is_customer: 1, per_page: 5 }),
  phoneInfo: (phone: string) => masterApi.call<unknown>('GET master/parties/phone-info', { params: { phone } }),
  createCustomer: (name: string, phone: string) =>
    masterApi.resource<Row>('master/parties').create({ name, phone: phone || null, is_customer: true, is_vendor: false }),
  creditNotes: (customerId: number) => salesApi.resource<Row>('sales/credit-notes').list({ customer_ids: customerId, per_page: 100 }),
  create: (body: Record<string, unknown>, key: string) => invoices().create(body, key),
  update: (id: number, body: Record<string, unknown>, key: string) => invoices().update(id, body, key),
  load: (id: number) => invoices().get(id),
  loadDraft: (id: number) => posApi.call<unknown>('GET sales/pos-invoices/{id}/draft', { ids: [id] }),
  saveDraft: (id: number, body: Record<string, unknown>) => posApi.call<unknown>('PUT sales/pos-invoices/{id}/draft', { ids: [id], data: body }),
}

export type PosClient = typeof posClient
