import type { Row } from '@api/resourceClient'
import { fieldLabel } from './fieldLabels'

// What the generic record form shows and what it sends. Keys are the service's own field names;
// a dotted key ("items.0.item_id") is a member of a nested list or object of the request body.

export type OptionList = 'customers' | 'vendors' | 'warehouses' | 'items' | 'payment_methods'

export interface FormField {
  key: string
  label: string
  type: 'text' | 'number' | 'date' | 'select'
  /** For a select: the list its choices come from. */
  options?: OptionList
  /** The record cannot be saved without it. */
  required?: boolean
}

export type FormValue = string | number | null
export type FormValues = Record<string, FormValue>

interface DocumentForm {
  date: string
  party?: 'customer_id' | 'vendor_id'
  number?: string
  warehouse?: boolean
  /** One goods line: item, quantity and rate. */
  line?: boolean
  amount?: boolean
  paymentMethod?: boolean
}

const DOCUMENT_FORMS: Readonly<Record<string, DocumentForm>> = {
  'sales/invoices': { date: 'invoice_date', party: 'customer_id', warehouse: true, line: true, paymentMethod: true },
  'sales/pos-invoices': { date: 'invoice_date', party: 'customer_id', warehouse: true, line: true, paymentMethod: true },
  'sales/orders': { date: 'order_date', party: 'customer_id', warehouse: true, line: true },
  'sales/quotations': { date: 'quotation_date', party: 'customer_id', warehouse: true, line: true },
  'sales/returns': { date: 'return_date', party: 'customer_id', warehouse: true, line: true },
  'sales/payment-receipts': { date: 'receipt_date', party: 'customer_id', amount: true, paymentMethod: true },
  'sales/credit-notes': { date: 'date', party: 'customer_id', amount: true },
  'purchase/invoices': { date: 'invoice_date', party: 'vendor_id', number: 'bill_number', warehouse: true, line: true, paymentMethod: true },
  'purchase/orders': { date: 'order_date', party: 'vendor_id', warehouse: true, line: true },
  'purchase/returns': { date: 'return_date', party: 'vendor_id', warehouse: true, line: true },
  'purchase/bill-payments': { date: 'payment_date', party: 'vendor_id', amount: true, paymentMethod: true },
  'purchase/debit-notes': { date: 'date', party: 'vendor_id', amount: true },
  expenses: { date: 'expense_date', amount: true, paymentMethod: true },
}

const text = (key: string, label = fieldLabel(key)): FormField => ({ key, label, type: 'text' })

const MASTER_FORMS: Readonly<Record<string, readonly FormField[]>> = {
  'master/parties': [text('name', 'Name'), text('phone'), text('email'), text('gstin'), text('address', 'Address')],
}

/** The fields of a new record of `resource`. */
export function createFields(resource: string): FormField[] {
  const master = MASTER_FORMS[resource]
  if (master) return [...master]
  const form = DOCUMENT_FORMS[resource] ?? { date: 'date' }
  const fields: FormField[] = [{ key: form.date, label: 'Date', type: 'date', required: true }]
  if (form.party === 'customer_id') fields.push({ key: 'customer_id', label: 'Customer', type: 'select', options: 'customers', required: true })
  if (form.party === 'vendor_id') fields.push({ key: 'vendor_id', label: 'Vendor', type: 'select', options: 'vendors', required: true })
  if (form.number) fields.push({ key: form.number, label: fieldLabel(form.number), type: 'text' })
  if (form.warehouse) fields.push({ key: 'warehouse_id', label: 'Warehouse', type: 'select', options: 'warehouses' })
  if (form.line) {
    fields.push(
      { key: 'items.0.item_id', label: 'Item', type: 'select', options: 'items' },
      { key: 'items.0.quantity', label: 'Quantity', type: 'number' },
      { key: 'items.0.unit_price', label: 'Rate', type: 'number' },
    )
  }
  if (form.amount) fields.push({ key: 'amount', label: 'Amount', type: 'number' })
  if (form.paymentMethod) fields.push({ key: 'payment_method_id', label: 'Payment Method', type: 'select', options: 'payment_methods' })
  fields.push({ key: 'reference_no', label: 'Reference', type: 'text' }, { key: 'narration', label: 'Notes', type: 'text' })
  return fields
}

// Kept by the service, never typed in: identity, audit, workflow state and computed totals.
const SERVICE_KEPT = new Set([
  'id', 'tenant_id', 'created_at', 'updated_at', 'deleted_at', 'search', 'created_by', 'updated_by', 'deleted_by',
  'status', 'approval_status', 'last_action', 'is_pos', 'converted_at', 'delete_remarks',
  'invoice_number', 'order_number', 'quotation_number', 'receipt_number', 'return_number', 'credit_note_number',
  'debit_note_number', 'payment_number',
  'sales_value', 'purchase_value', 'taxable_value', 'tax_amount', 'cgst_amount', 'sgst_amount', 'igst_amount', 'cess_amount',
  'discount_amount', 'round_off', 'bill_amount', 'grand_total', 'total', 'sub_total', 'total_amount', 'total_tax',
  'receipt_amount', 'paid_amount', 'balance_due', 'balance', 'current_balance',
])

function serviceKept(key: string, record: Row): boolean {
  if (SERVICE_KEPT.has(key) || key.endsWith('_id')) return true
  // What is copied from a referenced record ("customer_name", "customer_phone" beside "customer_id") follows the reference.
  return Object.entries(record).some(([k, v]) => k.endsWith('_id') && v !== null && v !== undefined && key.startsWith(k.slice(0, -2)))
}

// Empty (null) fields whose kind is known are offered too; other empty fields stay out of sight.
const EDITABLE_WHEN_EMPTY = new Set(['narration', 'notes', 'remarks', 'description', 'reference_no', 'due_date', 'email', 'phone', 'address'])

/** The plain fields of a record that a user may change. */
export function editableFields(record: Row): FormField[] {
  return Object.entries(record)
    .filter(([k, v]) => !serviceKept(k, record) && (typeof v === 'string' || typeof v === 'number' || (v === null && EDITABLE_WHEN_EMPTY.has(k))))
    .map(([k, v]) => ({
      key: k,
      label: fieldLabel(k),
      type: typeof v === 'number' ? 'number' : /(^|_)date$/.test(k) ? 'date' : 'text',
    }))
}

function setPath(target: Record<string, unknown>, path: string, value: unknown): void {
  const keys = path.split('.')
  let node: Record<string, unknown> | unknown[] = target
  keys.forEach((key, i) => {
    const last = i === keys.length - 1
    const slot = Array.isArray(node) ? Number(key) : key
    const holder = node as Record<string | number, unknown>
    if (last) {
      holder[slot] = value
      return
    }
    if (typeof holder[slot] !== 'object' || holder[slot] === null) holder[slot] = /^\d+$/.test(keys[i + 1]) ? [] : {}
    node = holder[slot] as Record<string, unknown> | unknown[]
  })
}

/**
 * The request body of a save. A new record sends what the form holds; an edit sends the record as
 * loaded (so references and lines the form does not show go back unchanged) with the user's changes,
 * leaving out what the service keeps itself. Empty inputs are left out of a new record.
 */
export function requestBody(mode: 'create' | 'edit', record: Row | null, values: FormValues): Record<string, unknown> {
  const body: Record<string, unknown> = {}
  if (mode === 'edit' && record) {
    for (const [k, v] of Object.entries(record)) {
      if (SERVICE_KEPT.has(k) && !k.endsWith('_id')) continue
      body[k] = v
    }
    delete body.id
    delete body.tenant_id
  }
  for (const [key, value] of Object.entries(values)) {
    if (mode === 'create' && (value === null || value === '')) continue
    setPath(body, key, value === '' ? null : value)
  }
  return body
}

/** What keeps a form from being saved: each required field left empty, with its message. */
export function missingFields(fields: readonly FormField[], values: FormValues): Record<string, string> {
  const missing: Record<string, string> = {}
  for (const f of fields) {
    const v = values[f.key]
    if (!f.required || (v !== null && v !== undefined && String(v).trim() !== '')) continue
    missing[f.key] = f.type === 'select' ? `Choose a ${f.label.toLowerCase()}.` : `Enter the ${f.label.toLowerCase()}.`
  }
  return missing
}
