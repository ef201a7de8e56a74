// Rules of the sales invoice form: pricing, guards, date limits, validation, payment choices and
// the texts shown beside them. Pure: no Vue, no REST.
import { formatDate, formatMoney } from '@shell/format'
import { lineDefaults, taxRateOf } from '@pages/common/documents/itemOptions'
import type { ItemOption, LineDefaults } from '@pages/common/documents/itemOptions'
import { lineAmount, lineTax, num, rescaleUnitPrice, totalsWithBillDiscount } from '@pages/common/documents/lineTotals'
import { quantityError, rateError } from '@pages/common/documents/lineLimits'
import type { DocumentTotals, LineFigures, MrpLine } from '@pages/common/documents/lineTotals'
import type { PaymentMethod, StockFacts } from '@pages/common/documents/documentSchemas'
import type { InvoiceForm, InvoiceLine } from './invoiceForm'

// ---------------------------------------------------------------- pricing and line tax

/** A line's defaults for a customer's price category: its price (and tax) when it has one, else the MRP. */
export function salesLineDefaults(item: ItemOption, priceCategoryId: number | null): LineDefaults {
  const categoryPrice = priceCategoryId === null ? undefined : item.prices.find((p) => p.price_category_id === priceCategoryId)
  if (categoryPrice) return lineDefaults(item, categoryPrice.sale_price, categoryPrice.tax_id)
  return lineDefaults(item, item.mrp ?? 0)
}

/** The line with its tax rate and tax amount recomputed. */
export function withLineTax(line: InvoiceLine, item: ItemOption | undefined): InvoiceLine {
  const rate = item ? taxRateOf(line.tax_id, item.taxes) : null
  return { ...line, tax_rate: rate, tax_amount: lineTax(lineAmount(line.quantity, line.unit_price), rate, item?.is_tax_inclusive ?? false) }
}

/** A line re-defaulted for its (new) item and the customer's price category; quantity kept. */
export function repricedLine(line: InvoiceLine, item: ItemOption, priceCategoryId: number | null): InvoiceLine {
  const d = salesLineDefaults(item, priceCategoryId)
  return withLineTax({ ...line, item_id: item.id, unit_id: d.unit_id, conversion_rate: d.conversion_rate, tax_id: d.tax_id, unit_price: d.unit_price }, item)
}

/** The line in another unit of its item: the price rescaled through the base unit. */
export function lineInUnit(line: InvoiceLine, item: ItemOption, unitId: number): InvoiceLine {
  const unit = item.units.find((u) => u.unit_id === unitId)
  if (!unit) return line
  const unit_price = rescaleUnitPrice(line.unit_price, line.conversion_rate, unit.conversion_rate)
  return withLineTax({ ...line, unit_id: unitId, conversion_rate: unit.conversion_rate, unit_price }, item)
}

/** The figures the totals need of one line. */
export function lineFigure(l: InvoiceLine, items: ReadonlyMap<number, ItemOption>): LineFigures {
  const item = l.item_id === null ? undefined : items.get(l.item_id)
  return { quantity: l.quantity, unitPrice: l.unit_price, taxRate: item ? taxRateOf(l.tax_id, item.taxes) : null, taxInclusive: item?.is_tax_inclusive ?? false }
}

/** The figures the totals need of each line. */
export function lineFigures(lines: readonly InvoiceLine[], items: ReadonlyMap<number, ItemOption>): LineFigures[] {
  return lines.map((l) => lineFigure(l, items))
}

/** What the savings against MRP need of one line. */
export function lineMrpFigure(l: InvoiceLine, items: ReadonlyMap<number, ItemOption>): MrpLine {
  return { quantity: l.quantity, unitPrice: l.unit_price, conversionRate: l.conversion_rate, mrp: l.item_id === null ? null : items.get(l.item_id)?.mrp ?? null }
}

// ---------------------------------------------------------------- stock and credit guards

const qtyText = (n: number): string => String(Math.round(n * 1000) / 1000)

/** Quantity requested per item, in base units (a box of 12 takes 12 pieces). */
export function requestedByItem(lines: readonly InvoiceLine[]): Map<number, number> {
  const out = new Map<number, number>()
  for (const l of lines) {
    if (l.item_id === null) continue
    out.set(l.item_id, (out.get(l.item_id) ?? 0) + num(l.quantity) * (l.conversion_rate > 0 ? l.conversion_rate : 1))
  }
  return out
}

export function insufficientStockMessage(stock: number, requested: number): string {
  return `Insufficient stock: available ${qtyText(stock)}, requested ${qtyText(requested)}. Enable "Allow negative stock" to oversell.`
}

/** The first item whose requested quantity exceeds its stock (reorder level not negative); null when none. */
export function stockGuard(lines: readonly InvoiceLine[], facts: ReadonlyMap<number, StockFacts>, allowNegative: boolean): string | null {
  return allowNegative ? null : stockGuardOf(requestedByItem(lines), facts, false)
}

/** The stock guard over quantities already summed per item (base units). */
export function stockGuardOf(requested: ReadonlyMap<number, number>, facts: ReadonlyMap<number, StockFacts>, allowNegative: boolean): string | null {
  if (allowNegative) return null
  for (const [itemId, wanted] of requested) {
    const f = facts.get(itemId)
    if (!f) continue
    if (f.threshold_qty !== null && f.threshold_qty < 0) continue
    if (wanted > f.current_stock + 1e-9) return insufficientStockMessage(f.current_stock, wanted)
  }
  return null
}

export interface StockHint {
  text: string
  tone: 'short' | 'low'
  tooltip: string
}

/** The hint under a line's item: short of stock, or below the reorder level after the sale. */
export function stockHint(requested: number, facts: StockFacts | undefined): StockHint | null {
  if (!facts) return null
  const stock = facts.current_stock
  if (requested > stock + 1e-9) {
    return {
      text: `Only ${qtyText(stock)} avl`,
      tone: 'short',
      tooltip: `Available: ${qtyText(stock)}\nRequested: ${qtyText(requested)}\nShortfall: ${qtyText(requested - stock)}`,
    }
  }
  const after = stock - requested
  if (facts.threshold_qty !== null && after < facts.threshold_qty) {
    return {
      text: `${qtyText(after)} after sale`,
      tone: 'low',
      tooltip: `Available: ${qtyText(stock)}\nRequested: ${qtyText(requested)}\nAfter sale: ${qtyText(after)}\nReorder level: ${qtyText(facts.threshold_qty)}`,
    }
  }
  return null
}

export interface CreditFacts {
  isCreditMethod: boolean
  balance: number | null
  creditLimit: number | null
  grandTotal: number
  receiptAmount: number | null
}

/** Projected balance over the credit limit on a credit sale: "Credit limit exceeded by …"; else null. */
export function creditGuard(c: CreditFacts): string | null {
  if (!c.isCreditMethod || c.balance === null || c.creditLimit === null) return null
  const projected = c.balance + (c.grandTotal - num(c.receiptAmount))
  const excess = projected - c.creditLimit
  return excess > 0.0049 ? `Credit limit exceeded by ${formatMoney(excess)}` : null
}

// ---------------------------------------------------------------- dates

export interface DateLimitUser {
  is_owner: boolean
  back_date_limit?: number | string | null
  future_date_limit?: number | string | null
}

function addDays(iso: string, days: number): string {
  const [y, m, d] = iso.split('-').map(Number)
  const date = new Date(Date.UTC(y, m - 1, d + days))
  return date.toISOString().slice(0, 10)
}

const limitOf = (v: number | string | null | undefined): number | null => {
  if (v === null || v === undefined || v === '') return null
  const n = Number(v)
  return Number.isFinite(n) && n >= 0 ? n : null
}

/** The earliest and latest invoice date the user may choose (YYYY-MM-DD), or null for no limit. */
export function invoiceDateRange(user: DateLimitUser | null, today: string): { min: string | null; max: string | null } {
  if (!user || user.is_owner) return { min: null, max: null }
  const back = limitOf(user.back_date_limit)
  const ahead = limitOf(user.future_date_limit)
  return { min: back === null ? null : addDays(today, -back), max: ahead === null ? null : addDays(today, ahead) }
}

// ---------------------------------------------------------------- validation

export interface ValidationContext {
  dateRange: { min: string | null; max: string | null }
}

export type FieldErrors = Record<string, string>

/** Every field error of the form, keyed by field ("items.0.quantity" for a line). */
export function validateInvoice(form: InvoiceForm, ctx: ValidationContext): FieldErrors {
  const errors: FieldErrors = {}
  if (form.warehouse_id === null) errors.warehouse_id = 'Warehouse is required'
  if (!form.invoice_date) errors.invoice_date = 'Invoice date is required'
  else if (ctx.dateRange.min && form.invoice_date < ctx.dateRange.min) errors.invoice_date = `Invoice date cannot be before ${formatDate(ctx.dateRange.min)}`
  else if (ctx.dateRange.max && form.invoice_date > ctx.dateRange.max) errors.invoice_date = `Invoice date cannot be after ${formatDate(ctx.dateRange.max)}`
  if (form.payment_method_id === null) errors.payment_method_id = 'Payment method is required'
  if (form.items.length === 0) errors.items = 'At least one item is required'
  form.items.forEach((l, i) => {
    if (l.item_id === null) errors[`items.${i}.item_id`] = 'Item is required'
    if (l.unit_id === null) errors[`items.${i}.unit_id`] = 'Unit is required'
    const quantity = quantityError(l.quantity)
    if (quantity) errors[`items.${i}.quantity`] = quantity
    const rate = rateError(l.unit_price)
    if (rate) errors[`items.${i}.unit_price`] = rate
  })
  if (form.due_date && form.invoice_date && form.due_date < form.invoice_date) errors.due_date = 'Due date must be after or equal to invoice date'
  if (form.customer_id === null) {
    if (form.customer_name.trim().length > 150) errors.customer_name = 'Name may not be longer than 150 characters'
    if (form.customer_phone.trim().length > 15) errors.customer_phone = 'Mobile may not be longer than 15 characters'
  }
  for (const [field, value] of [
    ['fare', form.fare],
    ['discount_value', form.discount_value],
    ['receipt_amount', form.receipt_amount],
    ['tcs_rate', form.tcs_rate],
    ['tcs_amount', form.tcs_amount],
  ] as const) {
    if (value !== null && value < 0) errors[field] = 'Amount may not be negative'
  }
  if (form.discount_type === 'percent' && num(form.discount_value) > 100) errors.discount_value = 'Discount may not exceed 100%'
  if (form.is_export) {
    if ((form.port_code ?? '').length > 10) errors.port_code = 'Port code may not be longer than 10 characters'
    if ((form.shipping_bill_no ?? '').length > 30) errors.shipping_bill_no = 'Shipping bill # may not be longer than 30 characters'
  }
  return errors
}

// ---------------------------------------------------------------- payment methods

export const isCreditMethod = (m: PaymentMethod | undefined): boolean => m?.type === 'credit'

/** The first active method whose default contexts include `context`, else the first active one. */
export function defaultPaymentMethod(methods: readonly PaymentMethod[], context: string): PaymentMethod | undefined {
  const active = methods.filter((m) => m.is_active)
  return active.find((m) => m.default_contexts.includes(context)) ?? active[0]
}

/** The selector's label: a bank method adds how it is paid. */
export function paymentMethodLabel(m: PaymentMethod): string {
  if (m.type !== 'bank' && m.type !== 'upi') return m.name
  if (m.upi_id) return `${m.name} · UPI · ${m.label ?? m.name}: ${m.upi_id}`
  if (m.type === 'upi') return m.name
  return `${m.name} · ${m.has_cheque_facility ? 'Cheque' : 'RTGS/NEFT'}`
}

/** The form after choosing a payment method: a non-credit method clears the receipt, a credit one the reference. */
export function withPaymentMethod(form: InvoiceForm, method: PaymentMethod | undefined): InvoiceForm {
  const next = { ...form, payment_method_id: method?.id ?? null }
  if (!method) return next
  if (isCreditMethod(method)) return { ...next, reference_no: null }
  return {
    ...next,
    receipt_amount: 0,
    receipt_payment_method_id: null,
    receipt_is_cheque: false,
    receipt_bank_account_upi_id: null,
    receipt_reference_no: null,
  }
}

// ---------------------------------------------------------------- texts

/** Indian digit grouping with two decimals, no currency prefix. */
export function indianAmount(value: number): string {
  return formatMoney(value).replace(/^Rs /, '')
}

/** " Bal: Rs 1,200.00 · Receivable" (positive) or "· Advance" (negative); empty without a balance. */
export function balanceText(balance: number | null): string {
  if (balance === null) return ''
  return ` Bal: ${formatMoney(Math.abs(balance))} ${balance < 0 ? '· Advance' : '· Receivable'}`
}

export function orderLabel(o: { id: number; order_date: string | null; bill_amount: number | null; grand_total: number | null }): string {
  return `Order #${o.id} · ${formatDate(o.order_date)} · ₹${indianAmount(o.bill_amount ?? o.grand_total ?? 0)}`
}

export function copyChoiceLabel(r: { invoice_number: string | null; customer_name: string | null; bill_amount: number | null; id: number }): string {
  return `${r.invoice_number ?? `#${r.id}`} — ${r.customer_name ?? 'Walk-in'} — ${formatMoney(r.bill_amount ?? 0)}`
}

/** "Balance Due" or "Overpaid" with the absolute amount; null when nothing was received or nothing is left. */
export function balanceDueText(net: number, received: number | null): { label: string; amount: number } | null {
  if (!received) return null
  const balance = Math.round((net - received) * 100) / 100
  if (balance === 0) return null
  return { label: balance > 0 ? 'Balance Due' : 'Overpaid', amount: Math.abs(balance) }
}

/** Discount of the rate against the MRP for the lines table: "12.5%", or "—". */
export function mrpDiscountText(percent: number | null): string {
  return percent === null ? '—' : `${percent.toFixed(1)}%`
}

// ---------------------------------------------------------------- totals of the form

/**
 * The form's totals: the bill discount counts only for a user allowed to give one (the same rule
 * decides whether it is sent), and an export without payment of tax carries no tax.
 */
export function invoiceTotals(form: InvoiceForm, items: ReadonlyMap<number, ItemOption>, canDiscount: boolean): DocumentTotals {
  return invoiceTotalsOf(lineFigures(form.items, items), form, canDiscount)
}

/** The same totals from the lines' figures already worked out (kept per line on a long invoice). */
export function invoiceTotalsOf(figures: readonly LineFigures[], form: Omit<InvoiceForm, 'items'>, canDiscount: boolean): DocumentTotals {
  return totalsWithBillDiscount(figures, {
    discount: canDiscount ? { type: form.discount_type, value: form.discount_value } : null,
    fare: form.fare,
    zeroTax: form.is_export && form.export_type === 'WOPAY',
  })
}
