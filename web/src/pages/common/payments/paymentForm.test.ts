import { describe, expect, it } from 'vitest'
import { PAYMENT, RECEIPT, newPayment, openDocumentsOf, paymentBody, validatePaymentHeader } from './paymentForm'
import type { PaymentFormState } from './paymentForm'

const filled = (over: Partial<PaymentFormState> = {}): PaymentFormState => ({ ...newPayment('2026-12-05'), party_id: 4, amount: 2000, ...over })

describe('receipt and payment forms', () => {
  it.each<[string, Partial<PaymentFormState>, Record<string, string>]>([
    ['a cash receipt', {}, {}],
    ['no customer', { party_id: null }, { customer_id: 'Customer is required.' }],
    ['no date', { date: '' }, { receipt_date: 'Date is required.' }],
    ['a cheque without its number and date', { payment_mode: 'cheque' }, { cheque_number: 'Cheque number is required.', cheque_date: 'Cheque date is required.' }],
    ['a cheque with both', { payment_mode: 'cheque', cheque_number: '004512', cheque_date: '2026-12-06' }, {}],
  ])('checks %s', (_name, over, errors) => expect(validatePaymentHeader(RECEIPT, filled(over))).toEqual(errors))

  it('names the supplier and the payment date of a bill payment', () => {
    expect(validatePaymentHeader(PAYMENT, filled({ party_id: null, date: '' }))).toEqual({ vendor_id: 'Supplier is required.', payment_date: 'Date is required.' })
  })

  it('sends rupees from paise, leaves empty shares out and cheque fields empty for other modes', () => {
    expect(paymentBody(PAYMENT, filled({ amount: 1005.1, cheque_number: 'stale' }), { 7: 100510, 3: 0 })).toEqual({
      vendor_id: 4, payment_date: '2026-12-05', payment_mode: 'cash', cheque_number: null, cheque_date: null,
      amount: 1005.1, reference_no: null, narration: null, allocations: [{ invoice_id: 7, amount: 1005.1 }],
    })
  })

  it('reads the open documents with their outstanding in paise', () => {
    expect(openDocumentsOf([{ id: 7, invoice_number: 'INV-1', invoice_date: '2026-11-01', outstanding: 1500.1 }, { name: 'no id' }])).toEqual([
      { id: 7, number: 'INV-1', date: '2026-11-01', outstanding: 150010 },
    ])
  })
})
