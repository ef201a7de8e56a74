// The POS invoice request body, its checks, and the receipt slip of a completed sale.
import { z } from 'zod'
import type { ReceiptSlip } from '@print/receiptSlip'
import { totalQty } from './posCart'
import { summarisePayments } from './posPayments'
import { round2 } from './posTotals'
import type { PosTotals } from './posTotals'
import type { CartLine, CustomerState, DiscountState, NamedOption, PaymentState, PosCustomer } from './posTypes'

/** Today as the date part of the current UTC time: a sale before 05:30 India time carries the previous day. */
export function utcDate(now: Date): string {
  return now.toISOString().slice(0, 10)
}

export interface SaleInput {
  cart: readonly CartLine[]
  totals: PosTotals
  payments: PaymentState
  customer: CustomerState
  warehouseId: number
  discount: DiscountState
  fare: number
  canDiscount: boolean
  /** Invoice-later mode on and no online sale being edited. */
  draft: boolean
  cashMethod: NamedOption | null
  otherMethodId: number | null
  /** The invoice date of an online sale being edited, when known. */
  editDate: string | null
  now: Date
}

function blankToNull(text: string): string | null {
  const trimmed = text.trim()
  return trimmed === '' ? null : trimmed
}

export function buildSaleBody(s: SaleInput): Record<string, unknown> {
  const walkin = s.customer.customerId === null
  const pay = summarisePayments(s.totals.grandTotal, s.payments)
  const methods: Array<Record<string, unknown>> = []
  if (pay.cashPaid > 0) {
    methods.push(s.cashMethod ? { payment_method_id: s.cashMethod.id, amount: pay.cashPaid } : { method: 'CASH', amount: pay.cashPaid })
  }
  if (s.payments.other > 0 && s.otherMethodId !== null) {
    methods.push({ payment_method_id: s.otherMethodId, amount: s.payments.other, ...(s.payments.isCheque ? { is_cheque: true } : {}) })
  }
  if (s.payments.creditNote) methods.push({ method: 'CREDIT', amount: round2(s.payments.creditNote.amount) })
  const body: Record<string, unknown> = {
    customer_id: s.customer.customerId,
    customer_name: walkin ? blankToNull(s.customer.walkinName) : null,
    customer_phone: walkin ? blankToNull(s.customer.walkinPhone) : null,
    warehouse_id: s.warehouseId,
    invoice_date: s.editDate ?? utcDate(s.now),
    draft: s.draft,
    payment_methods: methods,
    sales_value: s.totals.subtotal,
    fare: round2(s.fare),
  }
  if (s.canDiscount && s.totals.discount > 0) {
    body.discount_type = s.discount.isPercent ? 'percent' : 'flat'
    body.discount_value = round2(s.discount.input)
  }
  body.bill_amount = s.totals.grandTotal
  body.receipt_amount = s.totals.grandTotal
  body.items = s.cart.map((l) => ({
    item_id: l.item.id,
    unit_id: l.unit_id,
    quantity: l.qty,
    unit_price: round2(l.unitPrice),
    tax_id: l.item.tax_id,
    tax_rate: l.item.tax_rate,
  }))
  return body
}

const notNegative = z.number().min(0)
const saleBodySchema = z.object({
  warehouse_id: z.number(),
  invoice_date: z.string(),
  customer_name: z.string().max(150).nullish(),
  customer_phone: z.string().max(15).nullish(),
  sales_value: notNegative,
  fare: notNegative,
  bill_amount: notNegative,
  receipt_amount: notNegative,
  discount_value: notNegative.optional(),
  discount_type: z.enum(['percent', 'flat']).optional(),
  payment_methods: z.array(z.object({ amount: z.number().min(0.01) }).loose()),
  items: z
    .array(z.object({ item_id: z.number(), unit_id: z.number(), quantity: z.number().min(0.01), unit_price: notNegative }).loose())
    .min(1),
})

/** The POS invoice rules; a body that breaks them is never sent or stored. */
export function saleBodyValid(body: Record<string, unknown>): boolean {
  return saleBodySchema.safeParse(body).success
}

export const VALIDATION_NOTICE = { severity: 'error', summary: 'Validation Error', detail: 'Please check your input', life: 3000 } as const

export interface SlipInput {
  companyName: string
  reference: string | null
  now: Date
  cart: readonly CartLine[]
  totals: PosTotals
  payments: PaymentState
  customer: CustomerState
  chosen: PosCustomer | null
  cashLabel: string
  otherLabel: string
  offline: boolean
}

export function buildSlip(s: SlipInput): ReceiptSlip {
  const pay = summarisePayments(s.totals.grandTotal, s.payments)
  const payments: ReceiptSlip['payments'] = []
  if (pay.cashPaid > 0) payments.push({ name: s.cashLabel, amount: pay.cashPaid })
  if (s.payments.other > 0) payments.push({ name: s.otherLabel, amount: s.payments.other })
  if (s.payments.creditNote) payments.push({ name: 'Credit Note', amount: s.payments.creditNote.amount })
  return {
    companyName: s.companyName,
    reference: s.reference,
    date: s.now,
    partyName: s.chosen?.name ?? (blankToNull(s.customer.walkinName) || 'Walk-in'),
    partyPhone: s.chosen ? s.chosen.phone : blankToNull(s.customer.walkinPhone),
    lines: s.cart.map((l) => ({ name: l.item.name, qty: l.qty, unitPrice: round2(l.unitPrice), lineTotal: round2(l.unitPrice * l.qty) })),
    subtotal: s.totals.subtotal,
    taxTotal: s.totals.taxShown,
    fare: s.totals.fare,
    discount: s.totals.savings,
    roundOff: s.totals.roundOff,
    grandTotal: s.totals.grandTotal,
    payments,
    changeDue: pay.changeDue,
    lineCount: s.cart.length,
    totalQty: totalQty(s.cart),
    offline: s.offline,
  }
}
