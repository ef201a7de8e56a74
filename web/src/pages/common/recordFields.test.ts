import { describe, expect, it } from 'vitest'
import { createFields, editableFields, missingFields, requestBody } from './recordFields'

// A sales invoice as the service answers GET sales/invoices/{id}, trimmed to what matters here.
const INVOICE = {
  id: 7,
  tenant_id: 1,
  invoice_number: 'INV/25-26/0007',
  invoice_date: '2026-03-02',
  due_date: null,
  customer_id: 21,
  customer_name: 'Sharma Traders',
  customer_phone: '9822010001',
  warehouse_id: 1,
  warehouse_name: 'Main Store',
  status: 'ACTIVE',
  is_pos: false,
  narration: 'first',
  reference_no: '',
  sales_value: 1000,
  tax_amount: 180,
  bill_amount: 1180,
  grand_total: 1180,
  receipt_amount: 0,
  created_by: 'Owner',
  created_at: '2026-03-02 10:00:00.000000',
  updated_at: '2026-03-02 10:00:00.000000',
  items: [{ item_id: 3, unit_id: 2, quantity: 2, unit_price: 500, tax_amount: 180 }],
}

describe('the fields a generic form offers', () => {
  it('leaves computed, audit and reference-copied fields out of an edit', () => {
    expect(editableFields(INVOICE).map((f) => `${f.key}:${f.label}:${f.type}`)).toEqual([
      'invoice_date:Invoice Date:date',
      'due_date:Due Date:date',
      'narration:Notes:text',
      'reference_no:Reference:text',
    ])
  })

  it('keeps a walk-in buyer\'s name editable when no customer is referenced', () => {
    const walkIn = { ...INVOICE, customer_id: null, customer_name: 'Ravi' }
    expect(editableFields(walkIn).map((f) => f.key)).toContain('customer_name')
  })

  it.each<[string, string[]]>([
    ['sales/invoices', ['invoice_date', 'customer_id', 'warehouse_id', 'items.0.item_id', 'items.0.quantity', 'items.0.unit_price', 'payment_method_id', 'reference_no', 'narration']],
    ['purchase/invoices', ['invoice_date', 'vendor_id', 'bill_number', 'warehouse_id', 'items.0.item_id', 'items.0.quantity', 'items.0.unit_price', 'payment_method_id', 'reference_no', 'narration']],
    ['sales/payment-receipts', ['receipt_date', 'customer_id', 'amount', 'payment_method_id', 'reference_no', 'narration']],
    ['accounting/journal-entries', ['date', 'reference_no', 'narration']],
    ['master/parties', ['name', 'phone', 'email', 'gstin', 'address']],
  ])('a new %s asks for %j', (resource, keys) => {
    expect(createFields(resource).map((f) => f.key)).toEqual(keys)
  })
})

describe('the body a generic form sends', () => {
  it.each<[string, 'create' | 'edit', Record<string, unknown> | null, Record<string, string | number | null>, Record<string, unknown>]>([
    [
      'a new sales invoice, under the service\'s names, with its one line',
      'create',
      null,
      { invoice_date: '2026-03-05', customer_id: 21, warehouse_id: 1, 'items.0.item_id': 3, 'items.0.quantity': 2, 'items.0.unit_price': 500, payment_method_id: null, reference_no: '', narration: 'counter' },
      { invoice_date: '2026-03-05', customer_id: 21, warehouse_id: 1, items: [{ item_id: 3, quantity: 2, unit_price: 500 }], narration: 'counter' },
    ],
    [
      'an edited invoice: the record as loaded with the change, without what the service keeps',
      'edit',
      INVOICE,
      { invoice_date: '2026-03-02', narration: 'second', reference_no: '' },
      {
        invoice_date: '2026-03-02',
        due_date: null,
        customer_id: 21,
        customer_name: 'Sharma Traders',
        customer_phone: '9822010001',
        warehouse_id: 1,
        warehouse_name: 'Main Store',
        narration: 'second',
        reference_no: null,
        items: [{ item_id: 3, unit_id: 2, quantity: 2, unit_price: 500, tax_amount: 180 }],
      },
    ],
  ])('%s', (_name, mode, record, values, expected) => {
    expect(requestBody(mode, record, values)).toEqual(expected)
  })
})

describe('what keeps a new document from being saved', () => {
  const receipt = createFields('sales/payment-receipts')
  const payment = createFields('purchase/bill-payments')
  it.each<[string, ReturnType<typeof createFields>, Record<string, string | number | null>, Record<string, string>]>([
    ['a receipt without a customer', receipt, { receipt_date: '2026-11-17', customer_id: null, amount: 5000 }, { customer_id: 'Choose a customer.' }],
    ['a receipt with neither date nor customer', receipt, { receipt_date: '', amount: 5000 }, { receipt_date: 'Enter the date.', customer_id: 'Choose a customer.' }],
    ['a bill payment without a vendor', payment, { payment_date: '2026-11-17', vendor_id: null }, { vendor_id: 'Choose a vendor.' }],
    ['a complete receipt (amount and notes are optional here)', receipt, { receipt_date: '2026-11-17', customer_id: 21, amount: null }, {}],
    ['a party (nothing required by this form)', createFields('master/parties'), {}, {}],
  ])('%s', (_name, fields, values, expected) => {
    expect(missingFields(fields, values)).toEqual(expected)
  })
})
