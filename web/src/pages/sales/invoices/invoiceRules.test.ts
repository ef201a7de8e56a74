import { describe, expect, it } from 'vitest'
import { paymentMethodSchema } from '@pages/common/documents/documentSchemas'
import type { StockFacts } from '@pages/common/documents/documentSchemas'
import { newInvoiceForm } from './invoiceForm'
import type { InvoiceForm, InvoiceLine } from './invoiceForm'
import {
  balanceDueText, balanceText, creditGuard, defaultPaymentMethod, invoiceDateRange, orderLabel, paymentMethodLabel,
  stockGuard, stockHint, validateInvoice, withPaymentMethod,
} from './invoiceRules'

const line = (item_id: number | null, quantity: number | null, conversion_rate = 1, unit_price: number | null = 10): InvoiceLine => ({
  item_id, unit_id: 1, quantity, unit_price, conversion_rate, tax_id: null, tax_rate: null, tax_amount: 0,
})
const facts = (current_stock: number, threshold_qty: number | null): StockFacts => ({ current_stock, threshold_qty })

describe('stock guard', () => {
  const stock = new Map([[1, facts(10, 5)], [2, facts(3, -1)], [3, facts(100, null)]])
  it.each<[string, InvoiceLine[], boolean, string | null]>([
    ['two lines of 6 and 5 against 10', [line(1, 6), line(1, 5)], false,
      'Insufficient stock: available 10, requested 11. Enable "Allow negative stock" to oversell.'],
    ['exactly the stock', [line(1, 4), line(1, 6)], false, null],
    ['negative stock allowed', [line(1, 11)], true, null],
    ['a negative reorder level never blocks', [line(2, 50)], false, null],
    ['a box of 12 takes 12 of the stock', [line(3, 9, 12)], false,
      'Insufficient stock: available 100, requested 108. Enable "Allow negative stock" to oversell.'],
    ['stock not known yet', [line(9, 1000)], false, null],
  ])('%s', (_label, lines, allowNegative, expected) => {
    expect(stockGuard(lines, stock, allowNegative)).toBe(expected)
  })

  it.each<[number, StockFacts, string | null, string | undefined]>([
    [12, facts(10, 5), 'Only 10 avl', 'short'],
    [7, facts(10, 5), '3 after sale', 'low'],
    [5, facts(10, 5), null, undefined],
    [5, facts(10, null), null, undefined],
  ])('hint for %s requested', (requested, f, text, tone) => {
    const hint = stockHint(requested, f)
    expect(hint?.text ?? null).toBe(text)
    expect(hint?.tone).toBe(tone)
  })
})

describe('credit guard', () => {
  it.each<[string, boolean, number | null, number | null, number, number | null, string | null]>([
    // 20,000 + (6,000 − 0) = 26,000 against 25,000.
    ['credit sale over the limit', true, 20000, 25000, 6000, 0, 'Credit limit exceeded by Rs 1,000.00'],
    ['the receipt brings it under', true, 20000, 25000, 6000, 1000, null],
    ['not a credit method', false, 20000, 25000, 6000, 0, null],
    ['no credit limit', true, 20000, null, 6000, 0, null],
    ['advance balance', true, -2000, 3000, 5500.5, null, 'Credit limit exceeded by Rs 500.50'],
  ])('%s', (_label, isCreditMethod, balance, creditLimit, grandTotal, receiptAmount, expected) => {
    expect(creditGuard({ isCreditMethod, balance, creditLimit, grandTotal, receiptAmount })).toBe(expected)
  })
})

describe('invoice date limits', () => {
  it.each<[string, { is_owner: boolean; back_date_limit: number | null; future_date_limit: number | null } | null, string | null, string | null]>([
    ['owner: none', { is_owner: true, back_date_limit: 30, future_date_limit: 0 }, null, null],
    ['30 back, 0 ahead', { is_owner: false, back_date_limit: 30, future_date_limit: 0 }, '2026-02-14', '2026-03-16'],
    ['no limits set', { is_owner: false, back_date_limit: null, future_date_limit: null }, null, null],
    ['no user', null, null, null],
  ])('%s', (_label, user, min, max) => {
    expect(invoiceDateRange(user, '2026-03-16')).toEqual({ min, max })
  })
})

describe('validation', () => {
  const valid = (): InvoiceForm => ({ ...newInvoiceForm('2026-03-16', 1), payment_method_id: 1, items: [line(1, 1)] })
  const noRange = { dateRange: { min: null, max: null } }
  it.each<[string, Partial<InvoiceForm>, Record<string, string>]>([
    ['a valid invoice', {}, {}],
    ['header fields', { warehouse_id: null, invoice_date: '', payment_method_id: null, items: [] }, {
      warehouse_id: 'Warehouse is required', invoice_date: 'Invoice date is required', payment_method_id: 'Payment method is required', items: 'At least one item is required',
    }],
    ['line fields', { items: [{ ...line(null, 0.009, 1, -1), unit_id: null }] }, {
      'items.0.item_id': 'Item is required', 'items.0.unit_id': 'Unit is required',
      'items.0.quantity': 'Quantity must be greater than 0', 'items.0.unit_price': 'Unit price must be positive',
    }],
    ['a line beyond any sale', { items: [line(1, 1e9, 1, 118e9)] }, {
      'items.0.quantity': 'Quantity may not be more than 10,00,000', 'items.0.unit_price': 'Rate may not be more than Rs 1,00,00,000',
    }],
    ['due date before the invoice date', { due_date: '2026-03-15' }, { due_date: 'Due date must be after or equal to invoice date' }],
    ['due date on the invoice date', { due_date: '2026-03-16' }, {}],
    ['walk-in details too long', { customer_name: 'x'.repeat(151), customer_phone: '9'.repeat(16) }, {
      customer_name: 'Name may not be longer than 150 characters', customer_phone: 'Mobile may not be longer than 15 characters',
    }],
    ['negative amounts', { fare: -1, receipt_amount: -5 }, { fare: 'Amount may not be negative', receipt_amount: 'Amount may not be negative' }],
    ['export field lengths', { is_export: true, port_code: 'INMUN12345X', shipping_bill_no: 'S'.repeat(31) }, {
      port_code: 'Port code may not be longer than 10 characters', shipping_bill_no: 'Shipping bill # may not be longer than 30 characters',
    }],
  ])('%s', (_label, patch, expected) => {
    expect(validateInvoice({ ...valid(), ...patch }, noRange)).toEqual(expected)
  })

  it('an invoice date outside the user limits', () => {
    const range = { dateRange: { min: '2026-02-14', max: '2026-03-16' } }
    expect(validateInvoice({ ...valid(), invoice_date: '2026-02-13' }, range).invoice_date).toBe('Invoice date cannot be before 14/02/2026')
    expect(validateInvoice({ ...valid(), invoice_date: '2026-03-17' }, range).invoice_date).toBe('Invoice date cannot be after 16/03/2026')
    expect(validateInvoice({ ...valid(), invoice_date: '2026-02-14' }, range)).toEqual({})
  })
})

describe('payment methods', () => {
  const methods = [
    { id: 1, name: 'Cash', type: 'cash', is_active: false, default_contexts: ['sales_invoice'] },
    { id: 2, name: 'UPI', type: 'upi', label: 'PhonePe', upi_id: 'shop@okaxis', default_contexts: ['pos'] },
    { id: 3, name: 'HDFC', type: 'bank', has_cheque_facility: true, default_contexts: ['sales_invoice', 'purchase_invoice'] },
    { id: 4, name: 'Card', type: 'bank' },
    { id: 5, name: 'Credit', type: 'credit' },
  ].map((m) => paymentMethodSchema.parse(m))

  it('the default is the first active one for the context, else the first active', () => {
    expect(defaultPaymentMethod(methods, 'sales_invoice')?.id).toBe(3)
    expect(defaultPaymentMethod(methods, 'expense')?.id).toBe(2)
  })

  it.each<[number, string]>([
    [2, 'UPI · UPI · PhonePe: shop@okaxis'],
    [3, 'HDFC · Cheque'],
    [4, 'Card · RTGS/NEFT'],
    [5, 'Credit'],
  ])('label of method %s', (id, label) => {
    expect(paymentMethodLabel(methods.find((m) => m.id === id)!)).toBe(label)
  })

  it('a non-credit method clears the receipt; a credit method clears the reference', () => {
    const form = { ...newInvoiceForm('2026-03-16', 1), reference_no: 'UTR1', receipt_amount: 100, receipt_payment_method_id: 2, receipt_reference_no: 'R' }
    expect(withPaymentMethod(form, methods[3])).toMatchObject({ payment_method_id: 4, reference_no: 'UTR1', receipt_amount: 0, receipt_payment_method_id: null, receipt_reference_no: null })
    expect(withPaymentMethod(form, methods[4])).toMatchObject({ payment_method_id: 5, reference_no: null, receipt_amount: 100, receipt_payment_method_id: 2 })
  })
})

describe('texts', () => {
  it.each<[number | null, string]>([
    [1234.5, ' Bal: Rs 1,234.50 · Receivable'],
    [-250, ' Bal: Rs 250.00 · Advance'],
    [null, ''],
  ])('balance %s', (balance, text) => {
    expect(balanceText(balance)).toBe(text)
  })

  it('open order label', () => {
    expect(orderLabel({ id: 42, order_date: '2026-12-01', bill_amount: 123456.5, grand_total: null })).toBe('Order #42 · 01/12/2026 · ₹1,23,456.50')
  })

  it.each<[number, number | null, { label: string; amount: number } | null]>([
    [286, 300, { label: 'Overpaid', amount: 14 }],
    [286, 200, { label: 'Balance Due', amount: 86 }],
    [286, 286, null],
    [286, 0, null],
  ])('net %s, received %s', (net, received, expected) => {
    expect(balanceDueText(net, received)).toEqual(expected)
  })
})
