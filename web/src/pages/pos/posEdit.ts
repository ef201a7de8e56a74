// Rebuilding a sale for correction: a queued sale or a server draft (from its request body), or
// an online POS invoice (from the server's record).
import { isRecord } from '@shell/isRecord'
import { toItem } from './posOptions'
import { emptyPayments } from './posPayments'
import type { CartLine, CustomerState, DiscountState, PaymentState, PosItem, PosOptions, PosUnit } from './posTypes'

export interface RestoredSale {
  warehouseId: number | null
  customer: CustomerState
  /** A chosen customer missing from the options list, to be added to it. */
  extraCustomer: { id: number; name: string; phone: string | null } | null
  lines: CartLine[]
  fare: number
  discount: DiscountState
  payments: PaymentState
  invoiceNumber: string | null
  invoiceDate: string | null
}

const num = (v: unknown): number => {
  const n = Number(v)
  return Number.isFinite(n) ? n : 0
}
const idOrNull = (v: unknown): number | null => (v === null || v === undefined || v === '' || !Number.isFinite(Number(v)) ? null : Number(v))
const textOf = (v: unknown): string => (typeof v === 'string' ? v : '')
const rows = (v: unknown): Record<string, unknown>[] => (Array.isArray(v) ? v.filter(isRecord) : [])

function unitFor(item: PosItem, unitId: number | null, unitName: string): PosUnit {
  return item.units.find((u) => u.id === unitId) ?? { id: unitId ?? item.unit_id ?? 0, name: unitName || item.unit_name || '', conversion_rate: 1 }
}

/** A line of a body or invoice; an item the options do not list is rebuilt from the line itself. */
function lineOf(row: Record<string, unknown>, byId: Map<number, PosItem>, name: string | null): CartLine {
  const itemId = num(row.item_id)
  const price = num(row.unit_price)
  const known = byId.get(itemId)
  const item =
    known ??
    toItem({
      id: itemId,
      name: name || textOf(row.item_name) || 'Item',
      sale_price: price,
      mrp: price,
      current_stock: 0,
      unit_id: row.unit_id,
      unit_name: row.unit_name,
      tax_id: row.tax_id,
      tax_rate: row.tax_rate,
    })
  const unit = unitFor(item, idOrNull(row.unit_id), textOf(row.unit_name))
  return {
    item,
    qty: Math.abs(num(row.quantity)) || 1,
    unitPrice: price,
    unit_id: unit.id,
    unit_name: unit.name,
    conversion_rate: unit.conversion_rate && unit.conversion_rate > 0 ? unit.conversion_rate : 1,
  }
}

function discountOf(type: unknown, value: unknown): DiscountState {
  return { isPercent: type === 'percent', input: type === 'percent' || type === 'flat' ? num(value) : 0 }
}

function customerOf(id: unknown, name: unknown, phone: unknown): CustomerState {
  const customerId = idOrNull(id)
  return customerId !== null
    ? { customerId, walkinName: '', walkinPhone: '' }
    : { customerId: null, walkinName: textOf(name), walkinPhone: textOf(phone).replace(/\D/g, '') }
}

/** A queued sale or a server draft: the POS request body, names from the slip lines by position. */
export function restoreFromBody(body: Record<string, unknown>, slipLines: unknown, options: PosOptions): RestoredSale {
  const byId = new Map(options.items.map((i) => [i.id, i]))
  const names = rows(slipLines).map((l) => textOf(l.name))
  const cashId = options.system_cash_payment_method?.id ?? null
  const payments = emptyPayments()
  for (const p of rows(body.payment_methods)) {
    const amount = num(p.amount)
    if (p.method === 'CREDIT') continue
    if (p.method === 'CASH' || (cashId !== null && idOrNull(p.payment_method_id) === cashId)) payments.cash += amount
    else {
      payments.other += amount
      if (p.is_cheque === true) payments.isCheque = true
    }
  }
  return {
    warehouseId: idOrNull(body.warehouse_id),
    customer: customerOf(body.customer_id, body.customer_name, body.customer_phone),
    extraCustomer: null,
    lines: rows(body.items).map((row, i) => lineOf(row, byId, names[i] ?? null)),
    fare: num(body.fare),
    discount: discountOf(body.discount_type, body.discount_value),
    payments,
    invoiceNumber: null,
    invoiceDate: null,
  }
}

/** An online POS invoice as the server keeps it. */
export function restoreFromInvoice(invoice: Record<string, unknown>, options: PosOptions): RestoredSale {
  const byId = new Map(options.items.map((i) => [i.id, i]))
  const cashId = options.system_cash_payment_method?.id ?? null
  const otherId = options.pos_payment_default?.id ?? null
  const payments = emptyPayments()
  for (const p of rows(invoice.payment_transactions)) {
    const method = idOrNull(p.payment_method_id)
    if (method !== null && method === cashId) payments.cash += num(p.amount)
    else if (method !== null && method === otherId) {
      payments.other += num(p.amount)
      if (p.is_cheque === true) payments.isCheque = true
    }
  }
  const customer = customerOf(invoice.customer_id, invoice.customer_name, invoice.customer_phone)
  const known = customer.customerId !== null && options.customers.some((c) => c.id === customer.customerId)
  return {
    warehouseId: idOrNull(invoice.warehouse_id),
    customer,
    extraCustomer:
      customer.customerId !== null && !known
        ? { id: customer.customerId, name: textOf(invoice.customer_name), phone: typeof invoice.customer_phone === 'string' ? invoice.customer_phone : null }
        : null,
    lines: rows(invoice.items).map((row) => lineOf(row, byId, null)),
    fare: num(invoice.fare),
    discount: discountOf(invoice.discount_type, invoice.discount_value),
    payments,
    invoiceNumber: invoice.invoice_number === null || invoice.invoice_number === undefined ? null : String(invoice.invoice_number),
    invoiceDate: typeof invoice.invoice_date === 'string' ? invoice.invoice_date.slice(0, 10) : null,
  }
}

/** The body inside a server draft: `pos_draft_data.invoice`, or `pos_draft_data` itself. */
export function draftBody(draft: unknown): Record<string, unknown> | null {
  if (!isRecord(draft) || !isRecord(draft.pos_draft_data)) return null
  const data = draft.pos_draft_data
  return isRecord(data.invoice) ? data.invoice : data
}
