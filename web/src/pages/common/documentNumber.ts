// The number a person reads on a document, whatever its module calls the field.
const NUMBER_KEYS = [
  'number',
  'invoice_number',
  'order_number',
  'quotation_number',
  'return_number',
  'receipt_number',
  'payment_number',
  'credit_note_number',
  'debit_note_number',
  'voucher_number',
  'bill_number',
] as const

export function documentNumberOf(record: Readonly<Record<string, unknown>> | null): string {
  if (!record) return ''
  for (const key of NUMBER_KEYS) {
    const value = record[key]
    if ((typeof value === 'string' && value.trim() !== '') || typeof value === 'number') return String(value).trim()
  }
  return ''
}
