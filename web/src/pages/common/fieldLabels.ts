// One dictionary for the labels of the service's field names on the generic screens, so a field
// reads the same in a table header, a detail drawer and a form.

const LABELS: Readonly<Record<string, string>> = {
  sku: 'SKU',
  mrp: 'MRP',
  hsn_code: 'HSN',
  sac_code: 'SAC',
  gstin: 'GSTIN',
  pan: 'PAN',
  upi_id: 'UPI ID',
  bank_account_upi_id: 'Bank Account / UPI',
  ifsc: 'IFSC',
  ifsc_code: 'IFSC',
  state_code: 'State Code',
  pincode: 'PIN Code',
  email: 'Email',
  phone: 'Phone',
  narration: 'Notes',
  notes: 'Notes',
  reference_no: 'Reference',
  reference: 'Reference',
  customer_name: 'Customer',
  customer_phone: 'Customer Phone',
  vendor_name: 'Vendor',
  party_name: 'Party',
  warehouse_name: 'Warehouse',
  payment_method_name: 'Payment Method',
  category_name: 'Category',
  company_name: 'Company',
  unit_name: 'Unit',
  item_name: 'Item',
  invoice_number: 'Invoice No.',
  bill_number: 'Bill No.',
  order_number: 'Order No.',
  quotation_number: 'Quotation No.',
  receipt_number: 'Receipt No.',
  return_number: 'Return No.',
  credit_note_number: 'Credit Note No.',
  debit_note_number: 'Debit Note No.',
  payment_number: 'Payment No.',
  po_number: 'PO No.',
  invoice_date: 'Invoice Date',
  due_date: 'Due Date',
  sales_value: 'Taxable Value',
  purchase_value: 'Taxable Value',
  taxable_value: 'Taxable Value',
  tax_amount: 'Tax',
  cgst_amount: 'CGST',
  sgst_amount: 'SGST',
  igst_amount: 'IGST',
  tcs_amount: 'TCS',
  tds_amount: 'TDS',
  tcs_rate: 'TCS Rate %',
  tds_rate: 'TDS Rate %',
  tax_rate: 'Tax Rate %',
  rate: 'Rate %',
  fare: 'Freight',
  round_off: 'Round Off',
  bill_amount: 'Bill Amount',
  grand_total: 'Grand Total',
  receipt_amount: 'Received',
  sale_price: 'Sale Price',
  purchase_price: 'Purchase Price',
  opening_stock: 'Opening Stock',
  current_stock: 'Stock',
  threshold_qty: 'Reorder Level',
  is_active: 'Active',
  is_cheque: 'Cheque',
  is_tax_inclusive: 'Tax Inclusive',
  is_customer: 'Is Customer',
  is_vendor: 'Is Vendor',
  dispatch_type: 'Dispatch',
  created_by: 'Created By',
}

/** The label of a field: its dictionary entry, else its words capitalised ("opening_balance" → "Opening Balance"). */
export function fieldLabel(key: string): string {
  const known = LABELS[key]
  if (known) return known
  return key
    .replace(/_id$/, '')
    .split('_')
    .filter(Boolean)
    .map((w) => w.charAt(0).toUpperCase() + w.slice(1))
    .join(' ')
}
