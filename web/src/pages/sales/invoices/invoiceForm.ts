// The sales invoice form's state, its defaults, filling it from stored documents, and the request
// bodies it sends. Pure: no Vue, no REST.
import { round2 } from '@pages/common/documents/lineTotals'
import type { BillDiscountType, DocumentTotals } from '@pages/common/documents/lineTotals'
import type { DocumentLine } from '@pages/common/documents/documentSchemas'
import type { InvoiceRecord, SalesOrder } from './invoiceSchemas'

export interface InvoiceLine {
  item_id: number | null
  unit_id: number | null
  quantity: number | null
  unit_price: number | null
  conversion_rate: number
  tax_id: number | null
  /** Derived from the tax and the line amount; recomputed when quantity, price or unit change. */
  tax_rate: number | null
  tax_amount: number
}

export interface InvoiceForm {
  customer_id: number | null
  customer_name: string
  customer_phone: string
  warehouse_id: number | null
  invoice_date: string
  due_date: string | null
  narration: string
  dispatch_type: string | null
  fare: number | null
  discount_type: BillDiscountType
  discount_value: number | null
  round_off: number | null
  payment_method_id: number | null
  is_cheque: boolean
  bank_account_upi_id: number | null
  reference_no: string | null
  receipt_amount: number | null
  receipt_payment_method_id: number | null
  receipt_is_cheque: boolean
  receipt_bank_account_upi_id: number | null
  receipt_reference_no: string | null
  tcs_section: string | null
  tcs_rate: number | null
  tcs_amount: number | null
  is_export: boolean
  export_type: string | null
  port_code: string | null
  shipping_bill_no: string | null
  shipping_bill_date: string | null
  items: InvoiceLine[]
}

export function newInvoiceForm(today: string, firstWarehouseId: number | null): InvoiceForm {
  return {
    customer_id: null,
    customer_name: '',
    customer_phone: '',
    warehouse_id: firstWarehouseId,
    invoice_date: today,
    due_date: null,
    narration: '',
    dispatch_type: 'store_pickup',
    fare: 0,
    discount_type: 'percent',
    discount_value: null,
    round_off: 0,
    payment_method_id: null,
    is_cheque: false,
    bank_account_upi_id: null,
    reference_no: null,
    receipt_amount: 0,
    receipt_payment_method_id: null,
    receipt_is_cheque: false,
    receipt_bank_account_upi_id: null,
    receipt_reference_no: null,
    tcs_section: null,
    tcs_rate: null,
    tcs_amount: null,
    is_export: false,
    export_type: null,
    port_code: null,
    shipping_bill_no: null,
    shipping_bill_date: null,
    items: [],
  }
}

/** A stored line as a form line; quantities as absolute values (returns store them negative). */
export function lineFromDocument(line: DocumentLine): InvoiceLine {
  return {
    item_id: line.item_id,
    unit_id: line.unit_id,
    quantity: line.quantity === null ? null : Math.abs(line.quantity),
    unit_price: line.unit_price,
    conversion_rate: line.conversion_rate && line.conversion_rate > 0 ? line.conversion_rate : 1,
    tax_id: line.tax_id,
    tax_rate: null,
    tax_amount: 0,
  }
}

/** The form of a loaded invoice (edit). */
export function formFromInvoice(inv: InvoiceRecord, today: string): InvoiceForm {
  return {
    ...newInvoiceForm(inv.invoice_date ?? today, inv.warehouse_id),
    customer_id: inv.customer_id,
    customer_name: inv.customer_id === null ? inv.customer_name ?? '' : '',
    customer_phone: inv.customer_id === null ? inv.customer_phone ?? '' : '',
    due_date: inv.due_date,
    narration: inv.narration ?? '',
    dispatch_type: inv.dispatch_type,
    fare: inv.fare ?? 0,
    discount_type: inv.discount_type ?? 'percent',
    discount_value: inv.discount_value,
    round_off: inv.round_off ?? 0,
    payment_method_id: inv.payment_method_id,
    is_cheque: inv.is_cheque,
    bank_account_upi_id: inv.bank_account_upi_id,
    reference_no: inv.reference_no,
    receipt_amount: inv.receipt_amount ?? 0,
    receipt_payment_method_id: inv.receipt_payment_method_id,
    receipt_is_cheque: inv.receipt_is_cheque,
    receipt_bank_account_upi_id: inv.receipt_bank_account_upi_id,
    receipt_reference_no: inv.receipt_reference_no,
    tcs_section: inv.tcs_section,
    tcs_rate: inv.tcs_rate,
    tcs_amount: inv.tcs_amount,
    is_export: inv.is_export,
    export_type: inv.is_export ? inv.export_type : null,
    port_code: inv.is_export ? inv.port_code : null,
    shipping_bill_no: inv.is_export ? inv.shipping_bill_no : null,
    shipping_bill_date: inv.is_export ? inv.shipping_bill_date : null,
    items: inv.items.map(lineFromDocument),
  }
}

/**
 * A new invoice filled from another one's copy data: header, payment method, discount, fare and
 * lines; the cheque flag, references, receipts and TCS start empty.
 */
export function formFromCopy(copy: InvoiceRecord, today: string): InvoiceForm {
  const loaded = formFromInvoice(copy, today)
  const fresh = newInvoiceForm(today, loaded.warehouse_id)
  return {
    ...loaded,
    invoice_date: today,
    is_cheque: false,
    bank_account_upi_id: null,
    reference_no: null,
    receipt_amount: fresh.receipt_amount,
    receipt_payment_method_id: null,
    receipt_is_cheque: false,
    receipt_bank_account_upi_id: null,
    receipt_reference_no: null,
    tcs_section: null,
    tcs_rate: null,
    tcs_amount: null,
  }
}

/** An open sales order copied into the form: warehouse, payment, due date, remarks and lines. */
export function applySalesOrder(form: InvoiceForm, order: SalesOrder): InvoiceForm {
  return {
    ...form,
    warehouse_id: order.warehouse_id ?? form.warehouse_id,
    payment_method_id: order.payment_method_id ?? form.payment_method_id,
    is_cheque: order.is_cheque,
    due_date: order.due_date,
    narration: order.narration ?? '',
    items: order.items.map(lineFromDocument),
  }
}

// ---------------------------------------------------------------- request bodies

export interface InvoiceBodyLine {
  item_id: number | null
  unit_id: number | null
  quantity: number
  unit_price: number
  conversion_rate: number
  tax_id: number | null
}

export interface InvoiceBody {
  customer_id: number | null
  customer_name: string | null
  customer_phone: string | null
  warehouse_id: number | null
  invoice_date: string
  due_date: string | null
  narration: string | null
  dispatch_type: string | null
  sales_value: number
  fare: number | null
  round_off: number
  tax_amount: number
  bill_amount: number
  discount_type: BillDiscountType | null
  discount_value: number | null
  receipt_amount: number | null
  payment_method_id: number | null
  is_cheque: boolean
  bank_account_upi_id: number | null
  reference_no: string | null
  receipt_payment_method_id: number | null
  receipt_is_cheque: boolean
  receipt_bank_account_upi_id: number | null
  receipt_reference_no: string | null
  sales_order_id: number | null
  copied_from_id: number | null
  tcs_section: string | null
  tcs_rate: number | null
  tcs_amount: number | null
  is_export: boolean
  export_type: string | null
  port_code: string | null
  shipping_bill_no: string | null
  shipping_bill_date: string | null
  items: InvoiceBodyLine[]
}

export interface BodyContext {
  totals: DocumentTotals
  net: number
  /** The user holds `sales_invoices.discount`. */
  canDiscount: boolean
  salesOrderId: number | null
  copiedFromId: number | null
}

const trimmedOrNull = (v: string | null | undefined): string | null => {
  const t = (v ?? '').trim()
  return t === '' ? null : t
}
const emptyToNull = (v: string | null | undefined): string | null => (v === null || v === undefined || v === '' ? null : v)
const zeroToNull = (v: number | null | undefined): number | null => (v === null || v === undefined || v === 0 || Number.isNaN(v) ? null : v)

/** The body of create, draft and update. Money goes to the paisa; float noise never reaches the server. */
export function invoiceBody(form: InvoiceForm, ctx: BodyContext): InvoiceBody {
  const walkIn = form.customer_id === null
  const discounted = ctx.canDiscount && zeroToNull(form.discount_value) !== null
  return {
    customer_id: form.customer_id,
    customer_name: walkIn ? trimmedOrNull(form.customer_name) : null,
    customer_phone: walkIn ? trimmedOrNull(form.customer_phone) : null,
    warehouse_id: form.warehouse_id,
    invoice_date: form.invoice_date,
    due_date: emptyToNull(form.due_date),
    narration: emptyToNull(form.narration),
    dispatch_type: emptyToNull(form.dispatch_type),
    sales_value: round2(ctx.totals.subtotal),
    fare: zeroToNull(form.fare),
    round_off: round2(form.round_off),
    tax_amount: round2(ctx.totals.taxAmount),
    bill_amount: round2(ctx.net),
    discount_type: discounted ? form.discount_type : null,
    discount_value: discounted ? form.discount_value : null,
    receipt_amount: zeroToNull(form.receipt_amount),
    payment_method_id: form.payment_method_id,
    is_cheque: form.is_cheque,
    bank_account_upi_id: form.bank_account_upi_id,
    reference_no: emptyToNull(form.reference_no),
    receipt_payment_method_id: form.receipt_payment_method_id,
    receipt_is_cheque: form.receipt_is_cheque,
    receipt_bank_account_upi_id: form.receipt_bank_account_upi_id,
    receipt_reference_no: emptyToNull(form.receipt_reference_no),
    sales_order_id: ctx.salesOrderId,
    copied_from_id: ctx.copiedFromId,
    tcs_section: emptyToNull(form.tcs_section),
    tcs_rate: form.tcs_rate,
    tcs_amount: form.tcs_amount,
    is_export: form.is_export,
    export_type: form.is_export ? form.export_type : null,
    port_code: form.is_export ? emptyToNull(form.port_code) : null,
    shipping_bill_no: form.is_export ? emptyToNull(form.shipping_bill_no) : null,
    shipping_bill_date: form.is_export ? emptyToNull(form.shipping_bill_date) : null,
    items: form.items.map((l) => ({
      item_id: l.item_id,
      unit_id: l.unit_id,
      quantity: l.quantity ?? 0,
      unit_price: l.unit_price ?? 0,
      conversion_rate: l.conversion_rate,
      tax_id: l.tax_id,
    })),
  }
}

export interface FinalizeBody {
  payment_method_id: number | null
  is_cheque: boolean | null
  bank_account_upi_id: number | null
  reference_no: string | null
  receipt_amount: number | null
  receipt_payment_method_id: number | null
  receipt_is_cheque: boolean | null
  receipt_bank_account_upi_id: number | null
  receipt_reference_no: string | null
}

/** The payment fields sent to finalize a draft, each null when empty. */
export function finalizeBody(form: InvoiceForm): FinalizeBody {
  return {
    payment_method_id: form.payment_method_id,
    is_cheque: form.is_cheque,
    bank_account_upi_id: form.bank_account_upi_id,
    reference_no: emptyToNull(form.reference_no),
    receipt_amount: zeroToNull(form.receipt_amount),
    receipt_payment_method_id: form.receipt_payment_method_id,
    receipt_is_cheque: form.receipt_is_cheque,
    receipt_bank_account_upi_id: form.receipt_bank_account_upi_id,
    receipt_reference_no: emptyToNull(form.receipt_reference_no),
  }
}
