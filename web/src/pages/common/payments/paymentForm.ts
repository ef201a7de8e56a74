// A receipt from a customer or a payment to a supplier, as plain data: the two kinds, the form, its checks and body.
import type { Endpoint, ResourceName } from '@api/moduleClients'
import type { Row } from '@api/resourceClient'
import type { OpenDocument } from './allocation'
import { toPaise, toRupees } from './allocation'

export type PaymentMode = 'cash' | 'bank' | 'upi' | 'cheque'

export const PAYMENT_MODES: ReadonlyArray<{ value: PaymentMode; label: string }> = [
  { value: 'cash', label: 'Cash' },
  { value: 'bank', label: 'Bank' },
  { value: 'upi', label: 'UPI' },
  { value: 'cheque', label: 'Cheque' },
]

export interface PaymentKind {
  resource: ResourceName
  options: Endpoint
  /** The party's open documents; `{id}` is the party. */
  outstanding: Endpoint
  optionsList: 'customers' | 'vendors'
  partyField: 'customer_id' | 'vendor_id'
  dateField: 'receipt_date' | 'payment_date'
  numberField: 'receipt_number' | 'payment_number'
  partyLabel: string
  partyType: 'customer' | 'supplier'
  documentLabel: string
  noun: string
  listRoute: string
}

export const RECEIPT: PaymentKind = {
  resource: 'sales/payment-receipts', options: 'GET sales/payment-receipts/options',
  outstanding: 'GET sales/payment-receipts/customers/{id}/outstanding-invoices', optionsList: 'customers',
  partyField: 'customer_id', dateField: 'receipt_date', numberField: 'receipt_number', partyLabel: 'Customer', partyType: 'customer',
  documentLabel: 'Invoice', noun: 'Receipt', listRoute: 'sales-payment-receipts',
}

export const PAYMENT: PaymentKind = {
  resource: 'purchase/bill-payments', options: 'GET purchase/bill-payments/options',
  outstanding: 'GET purchase/bill-payments/vendors/{id}/outstanding-invoices', optionsList: 'vendors',
  partyField: 'vendor_id', dateField: 'payment_date', numberField: 'payment_number', partyLabel: 'Supplier', partyType: 'supplier',
  documentLabel: 'Bill', noun: 'Payment', listRoute: 'purchase-bill-payments',
}

export interface PaymentFormState {
  party_id: number | null
  /** YYYY-MM-DD */
  date: string
  payment_mode: PaymentMode
  cheque_number: string
  cheque_date: string
  /** Rupees as entered. */
  amount: number | null
  reference_no: string
  narration: string
}

export function newPayment(today: string): PaymentFormState {
  return { party_id: null, date: today, payment_mode: 'cash', cheque_number: '', cheque_date: '', amount: null, reference_no: '', narration: '' }
}

const text = (v: unknown): string => (typeof v === 'string' ? v : '')

export function paymentFromRecord(kind: PaymentKind, row: Row): PaymentFormState {
  const mode = PAYMENT_MODES.find((m) => m.value === row.payment_mode)?.value ?? 'cash'
  return {
    party_id: typeof row[kind.partyField] === 'number' ? (row[kind.partyField] as number) : null,
    date: text(row[kind.dateField]) || text(row.date), payment_mode: mode, cheque_number: text(row.cheque_number), cheque_date: text(row.cheque_date),
    amount: typeof row.amount === 'number' ? row.amount : null, reference_no: text(row.reference_no), narration: text(row.narration),
  }
}

/** The shares a stored record holds, in paise by document id. */
export function sharesOfRecord(row: Row): Record<number, number> {
  const shares: Record<number, number> = {}
  for (const a of Array.isArray(row.allocations) ? (row.allocations as Row[]) : []) {
    if (typeof a.invoice_id === 'number') shares[a.invoice_id] = (shares[a.invoice_id] ?? 0) + toPaise(Number(a.amount))
  }
  return shares
}

/** The open documents as the service lists them, outstanding in paise. */
export function openDocumentsOf(rows: unknown): OpenDocument[] {
  if (!Array.isArray(rows)) return []
  return (rows as Row[])
    .filter((r) => typeof r.id === 'number')
    .map((r) => ({ id: r.id as number, number: text(r.invoice_number) || `#${String(r.id)}`, date: text(r.invoice_date), outstanding: toPaise(Number(r.outstanding)) }))
}

/** Field errors of the header (party, date, cheque); the amount and shares are checked with the allocation. */
export function validatePaymentHeader(kind: PaymentKind, form: PaymentFormState): Record<string, string> {
  const errors: Record<string, string> = {}
  if (form.party_id === null) errors[kind.partyField] = `${kind.partyLabel} is required.`
  if (!/^\d{4}-\d{2}-\d{2}$/.test(form.date)) errors[kind.dateField] = 'Date is required.'
  if (form.payment_mode === 'cheque') {
    if (form.cheque_number.trim() === '') errors.cheque_number = 'Cheque number is required.'
    if (!/^\d{4}-\d{2}-\d{2}$/.test(form.cheque_date)) errors.cheque_date = 'Cheque date is required.'
  }
  return errors
}

/** The request body; shares of nothing are left out. */
export function paymentBody(kind: PaymentKind, form: PaymentFormState, shares: Readonly<Record<number, number>>): Record<string, unknown> {
  const cheque = form.payment_mode === 'cheque'
  return {
    [kind.partyField]: form.party_id, [kind.dateField]: form.date, payment_mode: form.payment_mode,
    cheque_number: cheque ? form.cheque_number.trim() : null, cheque_date: cheque ? form.cheque_date : null,
    amount: toRupees(toPaise(form.amount)), reference_no: form.reference_no.trim() || null, narration: form.narration.trim() || null,
    allocations: Object.entries(shares)
      .filter(([, share]) => share > 0)
      .map(([id, share]) => ({ invoice_id: Number(id), amount: toRupees(share) })),
  }
}
