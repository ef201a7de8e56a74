// The purchase bill's own rules: supplier side, purchase-price defaults, totals without a bill
// discount, TDS / TCS (sent as entered), the request body and validation. The line and tax
// arithmetic is the documents' shared one.
import { itemRecordSchema } from '@pages/common/documents/documentSchemas'
import type { TaxRecord, UnitRecord } from '@pages/common/documents/documentSchemas'
import { buildItemOption, lineDefaults } from '@pages/common/documents/itemOptions'
import type { ItemOption, ItemOptionRules, ItemTaxOption } from '@pages/common/documents/itemOptions'
import {
  balanceAfterPayment, conversionRateOf, lineAmount, lineTax, netTotal, num, rescaleUnitPrice, round2, totalsWithoutBillDiscount,
} from '@pages/common/documents/lineTotals'
import type { LineFigures } from '@pages/common/documents/lineTotals'
import { quantityError, rateError } from '@pages/common/documents/lineLimits'

export interface PaymentMethod {
  id: number
  name: string
  type?: string
  is_active?: boolean
  default_contexts?: string[]
  label?: string | null
  upi_id?: string | null
  has_cheque_facility?: boolean
  account_number?: string | null
}

export type TaxOption = ItemTaxOption
export type PurchaseItemOption = ItemOption

/** The purchase side leads with the default purchase unit and offers the item's own tax alone when it has one. */
export const PURCHASE_ITEM_RULES: ItemOptionRules = { leadingUnit: 'purchase', taxes: 'own-only' }

export interface BillLine {
  item_id: number | null
  unit_id: number | null
  quantity: number | null
  unit_price: number | null
  conversion_rate: number
  tax_id: number | null
  /** Derived from the item and its tax; not sent. */
  tax_rate: number | null
  tax_amount: number
  is_tax_inclusive: boolean
}

export interface BillForm {
  vendor_id: number | null
  warehouse_id: number | null
  invoice_date: string
  due_date: string | null
  email: string
  narration: string
  fare: number | null
  round_off: number
  receipt_amount: number | null
  payment_method_id: number | null
  is_cheque: boolean
  bank_account_upi_id: number | string | null
  po_number: string
  purchase_order_id: number | null
  copied_from_id: number | null
  tds_section: string | null
  tds_rate: number | null
  tds_amount: number | null
  tcs_rate: number | null
  tcs_amount: number | null
  items: BillLine[]
}

export function newBill(today: string, firstWarehouseId: number | null): BillForm {
  return {
    vendor_id: null, warehouse_id: firstWarehouseId, invoice_date: today, due_date: null, email: '', narration: '', fare: 0, round_off: 0,
    receipt_amount: 0, payment_method_id: null, is_cheque: false, bank_account_upi_id: null, po_number: '', purchase_order_id: null,
    copied_from_id: null, tds_section: null, tds_rate: null, tds_amount: null, tcs_rate: null, tcs_amount: null, items: [],
  }
}

// ---- payment methods ------------------------------------------------------------------------------

/** The first active method whose default contexts name the context, else the first active one. */
export function defaultPaymentMethod(methods: readonly PaymentMethod[], context: string): PaymentMethod | null {
  const active = methods.filter((m) => m.is_active !== false)
  return active.find((m) => (m.default_contexts ?? []).includes(context)) ?? active[0] ?? null
}

export function paymentMethodLabel(m: PaymentMethod): string {
  if (m.type === 'upi') return `${m.name} · UPI · ${m.label ?? ''}: ${m.upi_id ?? ''}`
  if (m.type === 'bank') return `${m.name} · ${m.has_cheque_facility ? 'Cheque' : 'RTGS/NEFT'}`
  return m.name
}

export const isCreditMethod = (m: PaymentMethod | null | undefined): boolean => m?.type === 'credit'

// ---- item options -----------------------------------------------------------------------------------

type Raw = Record<string, unknown>
const idOf = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : typeof v === 'string' && v.trim() !== '' && Number.isFinite(Number(v)) ? Number(v) : null)
const numOrNull = idOf

/** The items list as the purchase side offers it; records the form cannot read are left out. */
export function purchaseItemOptions(raw: readonly unknown[], units: readonly UnitRecord[], taxes: readonly TaxRecord[]): PurchaseItemOption[] {
  return raw.flatMap((r) => {
    const parsed = itemRecordSchema.safeParse(r)
    return parsed.success ? [buildItemOption(parsed.data, units, taxes, PURCHASE_ITEM_RULES)] : []
  })
}

// ---- lines --------------------------------------------------------------------------------------

/** The line's tax rate and amount by the shared line-tax rule. */
export function withTax(line: BillLine, taxes: readonly TaxOption[]): BillLine {
  const tax = line.tax_id === null ? null : (taxes.find((t) => t.id === line.tax_id) ?? null)
  const rate = tax ? tax.rate : null
  return { ...line, tax_rate: rate, tax_amount: lineTax(lineAmount(line.quantity, line.unit_price), rate, line.is_tax_inclusive) }
}

/** Purchase price per base unit, else MRP, else 0. */
const basePrice = (item: PurchaseItemOption): number => item.purchase_price ?? item.mrp ?? 0

/** A fresh line of an item: its first unit and first tax, and the purchase price in that unit. */
export function lineFor(item: PurchaseItemOption, quantity: number | null = 1): BillLine {
  const d = lineDefaults(item, basePrice(item))
  return withTax({ item_id: item.id, quantity, ...d, tax_rate: null, tax_amount: 0, is_tax_inclusive: item.is_tax_inclusive }, item.taxes)
}

/** Another item on an existing line: unit and tax re-default; the rate only when the item has a purchase price. */
export function changeLineItem(line: BillLine, item: PurchaseItemOption): BillLine {
  const fresh = lineFor(item, line.quantity)
  return withTax({ ...fresh, unit_price: item.purchase_price !== null ? fresh.unit_price : line.unit_price }, item.taxes)
}

/** Another unit rescales the price through the base unit. */
export function changeLineUnit(line: BillLine, item: PurchaseItemOption, unitId: number): BillLine {
  const unit = item.units.find((u) => u.unit_id === unitId)
  if (!unit) return line
  return withTax({ ...line, unit_id: unitId, conversion_rate: unit.conversion_rate, unit_price: rescaleUnitPrice(line.unit_price, line.conversion_rate, unit.conversion_rate) }, item.taxes)
}

// ---- totals ---------------------------------------------------------------------------------------

export interface BillTotals {
  subtotal: number
  taxAmount: number
  grandTotal: number
  autoRoundOff: number
  netTotal: number
  /** Net total − amount paid; null without an amount paid. */
  balance: number | null
}

/**
 * subtotal = Σ quantity × rate; tax amount = Σ line taxes; grand total = subtotal + taxes of the
 * non-inclusive lines + fare; net = grand total + the round-off in force. TDS and TCS stay out.
 */
export function billTotals(form: Pick<BillForm, 'items' | 'fare' | 'round_off' | 'receipt_amount'>): BillTotals {
  return billTotalsOf(form.items.map(billLineFigure), form)
}

/** What the totals need of a line; null for a line without an item, which the body does not send and the totals leave out. */
export function billLineFigure(l: BillLine): LineFigures | null {
  return l.item_id === null ? null : { quantity: l.quantity, unitPrice: l.unit_price, taxRate: l.tax_rate, taxInclusive: l.is_tax_inclusive }
}

/** The same totals from the lines' figures already worked out (kept per line on a long bill). */
export function billTotalsOf(figures: readonly (LineFigures | null)[], form: Pick<BillForm, 'fare' | 'round_off' | 'receipt_amount'>): BillTotals {
  const t = totalsWithoutBillDiscount(figures.filter((f): f is LineFigures => f !== null), { fare: form.fare })
  const net = netTotal(t.grandTotal, form.round_off)
  const paid = num(form.receipt_amount)
  return {
    subtotal: t.subtotal, taxAmount: t.taxAmount, grandTotal: t.grandTotal, autoRoundOff: t.autoRoundOff, netTotal: net,
    balance: paid !== 0 ? balanceAfterPayment(net, paid) : null,
  }
}

/** "Balance Due" or "Overpaid" with the amount, or nothing when settled. */
export function balanceLine(balance: number | null): { label: string; amount: number } | null {
  if (balance === null || balance === 0) return null
  return balance > 0 ? { label: 'Balance Due', amount: balance } : { label: 'Overpaid', amount: round2(-balance) }
}

// ---- the request body -------------------------------------------------------------------------------

const textOrNull = (v: string | null | undefined): string | null => (v && v.trim() !== '' ? v.trim() : null)

export function billRequestBody(form: BillForm, totals: BillTotals): Record<string, unknown> {
  return {
    vendor_id: form.vendor_id,
    warehouse_id: form.warehouse_id,
    invoice_date: form.invoice_date,
    due_date: textOrNull(form.due_date),
    email: textOrNull(form.email),
    narration: textOrNull(form.narration),
    purchase_value: round2(totals.subtotal),
    fare: num(form.fare) === 0 ? null : round2(form.fare),
    round_off: round2(form.round_off),
    tax_amount: round2(totals.taxAmount),
    bill_amount: totals.netTotal,
    receipt_amount: num(form.receipt_amount) === 0 ? null : round2(form.receipt_amount),
    payment_method_id: form.payment_method_id,
    is_cheque: form.is_cheque,
    bank_account_upi_id: form.bank_account_upi_id,
    po_number: textOrNull(form.po_number),
    purchase_order_id: form.purchase_order_id,
    copied_from_id: form.copied_from_id,
    tds_section: textOrNull(form.tds_section),
    tds_rate: form.tds_rate,
    tds_amount: form.tds_amount,
    tcs_rate: form.tcs_rate,
    tcs_amount: form.tcs_amount,
    items: form.items
      .filter((l) => l.item_id !== null)
      .map((l) => ({
        item_id: l.item_id, unit_id: l.unit_id, quantity: Number(l.quantity), unit_price: Number(l.unit_price),
        conversion_rate: l.conversion_rate, tax_id: l.tax_id,
      })),
  }
}

// ---- validation -------------------------------------------------------------------------------------

export type FieldErrors = Record<string, string>

export function validateBill(form: BillForm): FieldErrors {
  const errors: FieldErrors = {}
  if (form.vendor_id === null) errors.vendor_id = 'Vendor is required'
  if (form.warehouse_id === null) errors.warehouse_id = 'Warehouse is required'
  if (!form.invoice_date) errors.invoice_date = 'Invoice date is required'
  if (form.payment_method_id === null) errors.payment_method_id = 'Payment method is required'
  const lines = form.items.filter((l) => l.item_id !== null)
  if (lines.length === 0) errors.items = 'At least one item is required'
  form.items.forEach((l, i) => {
    if (l.item_id === null) return
    if (l.unit_id === null) errors[`items.${i}.unit_id`] = 'Unit is required'
    const quantity = quantityError(l.quantity)
    if (quantity) errors[`items.${i}.quantity`] = quantity
    const rate = rateError(l.unit_price)
    if (rate) errors[`items.${i}.unit_price`] = rate
  })
  if (form.due_date && form.invoice_date && form.due_date < form.invoice_date) errors.due_date = 'Due date must be after or equal to invoice date'
  for (const f of ['fare', 'receipt_amount', 'tds_rate', 'tds_amount', 'tcs_rate', 'tcs_amount'] as const) {
    if (num(form[f]) < 0) errors[f] = 'Amount must not be negative'
  }
  return errors
}

// ---- purchase orders, copies, searches --------------------------------------------------------------

export const poLabel = (order: Raw, money: (n: number) => string): string => `PO #${String(order.id)} — ${money(num(numOrNull(order.bill_amount ?? order.grand_total)))}`

export const billSearchLabel = (bill: Raw, money: (n: number) => string): string =>
  `${String(bill.invoice_number ?? bill.id)} — ${String(bill.vendor_name ?? '')} — ${money(num(numOrNull(bill.bill_amount)))}`

export const openOrders = (orders: readonly Raw[]): Raw[] => orders.filter((o) => !o.converted_at)

function linesOf(raw: unknown, items: ReadonlyMap<number, PurchaseItemOption>): BillLine[] {
  const rows = Array.isArray(raw) ? (raw as Raw[]) : []
  return rows.map((r) => {
    const item = items.get(idOf(r.item_id) ?? -1)
    return withTax({
      item_id: idOf(r.item_id), unit_id: idOf(r.unit_id), quantity: Math.abs(num(numOrNull(r.quantity))), unit_price: numOrNull(r.unit_price ?? r.rate),
      conversion_rate: conversionRateOf(numOrNull(r.conversion_rate)), tax_id: idOf(r.tax_id), tax_rate: null, tax_amount: 0,
      is_tax_inclusive: item?.is_tax_inclusive ?? r.is_tax_inclusive === true,
    }, item?.taxes.length ? [...item.taxes, ...taxesOfLine(r)] : taxesOfLine(r))
  })
}

// A stored line names its own tax rate; it counts when the item's options do not list that tax.
const taxesOfLine = (r: Raw): TaxOption[] => (idOf(r.tax_id) !== null ? [{ id: idOf(r.tax_id) as number, name: '', rate: num(numOrNull(r.tax_rate)) }] : [])

/** A purchase order fills supplier, warehouse, payment method and cheque flag, due date and lines. */
export function fillFromOrder(form: BillForm, order: Raw, items: ReadonlyMap<number, PurchaseItemOption>): BillForm {
  const method = idOf(order.payment_method_id)
  return {
    ...form,
    vendor_id: idOf(order.vendor_id ?? order.supplier_id) ?? form.vendor_id,
    warehouse_id: idOf(order.warehouse_id) ?? form.warehouse_id,
    ...(method !== null ? { payment_method_id: method, is_cheque: order.is_cheque === true, bank_account_upi_id: null } : {}),
    due_date: typeof order.expected_date === 'string' ? order.expected_date.slice(0, 10) : form.due_date,
    items: linesOf(order.items, items),
    purchase_order_id: idOf(order.id),
  }
}

/** A copied bill keeps its header and lines, without the amount paid, cheque flag, TDS and TCS. */
export function fillFromCopy(form: BillForm, copy: Raw, items: ReadonlyMap<number, PurchaseItemOption>): BillForm {
  const text = (v: unknown): string => (typeof v === 'string' ? v : '')
  return {
    ...form,
    vendor_id: idOf(copy.vendor_id),
    warehouse_id: idOf(copy.warehouse_id) ?? form.warehouse_id,
    invoice_date: text(copy.invoice_date).slice(0, 10) || form.invoice_date,
    due_date: text(copy.due_date).slice(0, 10) || null,
    narration: text(copy.narration),
    fare: numOrNull(copy.fare) ?? 0,
    payment_method_id: idOf(copy.payment_method_id) ?? form.payment_method_id,
    po_number: text(copy.po_number),
    items: linesOf(copy.items, items),
    receipt_amount: 0, is_cheque: false, tds_section: null, tds_rate: null, tds_amount: null, tcs_rate: null, tcs_amount: null,
    purchase_order_id: null,
    copied_from_id: idOf(copy.copied_from_id) ?? idOf(copy.id),
  }
}

/** A stored bill as the form edits it. */
export function billFromStored(bill: Raw, items: ReadonlyMap<number, PurchaseItemOption>): BillForm {
  const text = (v: unknown): string => (typeof v === 'string' ? v : '')
  return {
    vendor_id: idOf(bill.vendor_id), warehouse_id: idOf(bill.warehouse_id), invoice_date: text(bill.invoice_date ?? bill.bill_date).slice(0, 10),
    due_date: text(bill.due_date).slice(0, 10) || null, email: text(bill.email), narration: text(bill.narration), fare: numOrNull(bill.fare) ?? 0,
    round_off: numOrNull(bill.round_off) ?? 0, receipt_amount: numOrNull(bill.receipt_amount) ?? 0, payment_method_id: idOf(bill.payment_method_id),
    is_cheque: bill.is_cheque === true, bank_account_upi_id: (bill.bank_account_upi_id as number | string | null) ?? null, po_number: text(bill.po_number),
    purchase_order_id: idOf(bill.purchase_order_id), copied_from_id: idOf(bill.copied_from_id),
    tds_section: typeof bill.tds_section === 'string' ? bill.tds_section : null, tds_rate: numOrNull(bill.tds_rate), tds_amount: numOrNull(bill.tds_amount),
    tcs_rate: numOrNull(bill.tcs_rate), tcs_amount: numOrNull(bill.tcs_amount), items: linesOf(bill.items, items),
  }
}

export const hasTdsOrTcs = (form: BillForm): boolean =>
  [form.tds_rate, form.tds_amount, form.tcs_rate, form.tcs_amount].some((v) => v !== null) || !!form.tds_section

export const BILL_TEXTS = {
  validationTitle: 'Validation',
  validation: 'Please fix the highlighted errors',
  savedTitle: 'Bill Created',
  savedLine: 'You can print, create a new bill, or view all bills.',
  updatedTitle: 'Updated',
  updated: 'Bill updated successfully',
  saveFailedTitle: 'Save Failed',
  saveFailed: 'Failed to save bill',
  loadFailedTitle: 'Load Failed',
  loadFailed: 'Failed to load invoice',
  copyFailedTitle: 'Copy Failed',
  copyFailed: 'Failed to load bill for copying',
  itemHint: 'Search or type item name…',
  itemDisabledHint: 'Select supplier & warehouse first',
  notAvailableTitle: 'Not available',
  notFoundTitle: 'Not found',
  taxSetupParty: 'The selected party has no state configured. GST type cannot be determined — defaulting to CGST+SGST (assumed intra-state).',
} as const

export const notAvailableText = (code: string): string => `"${code}" isn't in the item list`
export const notFoundText = (code: string): string => `No item matches "${code}"`
