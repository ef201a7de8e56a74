import { z } from 'zod'
import { documentLineSchema, flag, id, idOrNull, numberOrNull, partyOptionSchema, text, textOrNull, warehouseOptionSchema } from '@pages/common/documents/documentSchemas'

// What the service answers to the sales invoice form.

export const invoiceOptionsSchema = z.looseObject({
  customers: z.array(partyOptionSchema).catch([]),
  warehouses: z.array(warehouseOptionSchema).catch([]),
})
export type InvoiceOptions = z.infer<typeof invoiceOptionsSchema>

export const salesSettingsSchema = z.looseObject({
  enable_tcs: flag,
  enable_export: flag,
  eway_bill_threshold: numberOrNull.transform((v) => v ?? 50000),
})
export type SalesSettings = z.infer<typeof salesSettingsSchema>

export const inventorySettingsSchema = z.looseObject({ allow_negative_stock: flag })

export const taxSettingsSchema = z.looseObject({ tax_enabled: flag, state_code: textOrNull })

const date = textOrNull.transform((v) => (v ? v.slice(0, 10) : null))

/** A stored invoice as GET sales/invoices/{id} (and copy-data) answers it. */
export const invoiceRecordSchema = z.looseObject({
  id: idOrNull,
  invoice_number: textOrNull,
  status: textOrNull,
  customer_id: idOrNull,
  customer_name: textOrNull,
  customer_phone: textOrNull,
  warehouse_id: idOrNull,
  invoice_date: date,
  due_date: date,
  narration: textOrNull,
  dispatch_type: textOrNull,
  fare: numberOrNull,
  discount_type: z.enum(['percent', 'flat']).nullish().catch(null),
  discount_value: numberOrNull,
  round_off: numberOrNull,
  sales_value: numberOrNull,
  tax_amount: numberOrNull,
  bill_amount: numberOrNull,
  payment_method_id: idOrNull,
  is_cheque: flag,
  bank_account_upi_id: idOrNull,
  reference_no: textOrNull,
  receipt_amount: numberOrNull,
  receipt_payment_method_id: idOrNull,
  receipt_is_cheque: flag,
  receipt_bank_account_upi_id: idOrNull,
  receipt_reference_no: textOrNull,
  sales_order_id: idOrNull,
  copied_from_id: idOrNull,
  tcs_section: textOrNull,
  tcs_rate: numberOrNull,
  tcs_amount: numberOrNull,
  is_export: flag,
  export_type: textOrNull,
  port_code: textOrNull,
  shipping_bill_no: textOrNull,
  shipping_bill_date: date,
  eway_bill_no: textOrNull,
  eway_bill_valid_until: textOrNull,
  items: z.array(documentLineSchema).catch([]),
})
export type InvoiceRecord = z.infer<typeof invoiceRecordSchema>

export const salesOrderSchema = z.looseObject({
  id,
  order_number: textOrNull,
  order_date: date,
  due_date: date,
  customer_id: idOrNull,
  warehouse_id: idOrNull,
  payment_method_id: idOrNull,
  is_cheque: flag,
  narration: textOrNull,
  bill_amount: numberOrNull,
  grand_total: numberOrNull,
  converted_at: textOrNull,
  items: z.array(documentLineSchema).catch([]),
})
export type SalesOrder = z.infer<typeof salesOrderSchema>

/** A row of the invoice search offered by "Copy from Invoice". */
export const invoiceListRowSchema = z.looseObject({
  id,
  invoice_number: textOrNull,
  customer_name: textOrNull,
  bill_amount: numberOrNull,
})
export type InvoiceListRow = z.infer<typeof invoiceListRowSchema>

export const fulfilmentSchema = z.looseObject({ dispatch_type: textOrNull })

export const savedInvoiceSchema = z.looseObject({ id, invoice_number: textOrNull, status: text })
export type SavedInvoice = z.infer<typeof savedInvoiceSchema>
