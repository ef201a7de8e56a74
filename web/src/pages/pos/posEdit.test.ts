import { describe, expect, it } from 'vitest'
import { draftBody, restoreFromBody, restoreFromInvoice } from './posEdit'
import { oil, rice } from './posFixtures'
import type { PosOptions } from './posTypes'

const options: PosOptions = {
  items: [rice, oil],
  categories: [],
  companies: [],
  warehouses: [{ id: 2, name: 'Shop' }],
  customers: [{ id: 7, name: 'Asha', phone: '98' }],
  system_cash_payment_method: { id: 1, name: 'Cash' },
  pos_payment_default: { id: 9, name: 'UPI', type: 'upi', has_cheque_facility: false },
  primary_price_category: null,
}

describe('rebuilding a sale', () => {
  it('a queued sale: lines named from the slip by position, cash and other payments, walk-in phone', () => {
    const sale = restoreFromBody(
      {
        warehouse_id: 2,
        customer_id: null,
        customer_name: 'Ravi',
        customer_phone: '98-765',
        fare: 15,
        discount_type: 'flat',
        discount_value: 20,
        payment_methods: [
          { method: 'CASH', amount: 100 },
          { payment_method_id: 1, amount: 10 },
          { payment_method_id: 9, amount: 50, is_cheque: true },
          { method: 'CREDIT', amount: 5 },
        ],
        items: [
          { item_id: 13, unit_id: 2, quantity: -2, unit_price: 600 },
          { item_id: 99, unit_id: 1, quantity: 1, unit_price: 40 },
          { item_id: 98, unit_id: 1, quantity: 1, unit_price: 5 },
        ],
      },
      [{ name: 'Oil box' }, { name: 'Gone from POS' }],
      options,
    )
    expect(sale.lines.map((l) => [l.item.name, l.unit_name, l.qty, l.unitPrice, l.conversion_rate])).toEqual([
      ['Sunflower Oil', 'Box', 2, 600, 12],
      ['Gone from POS', '', 1, 40, 1],
      ['Item', '', 1, 5, 1],
    ])
    expect(sale.lines[1].item.current_stock).toBe(0)
    expect([sale.warehouseId, sale.customer, sale.fare, sale.discount]).toEqual([2, { customerId: null, walkinName: 'Ravi', walkinPhone: '98765' }, 15, { isPercent: false, input: 20 }])
    expect(sale.payments).toEqual({ cash: 110, other: 50, isCheque: true, creditNote: null })
  })

  it('an online invoice: its number and date, a customer missing from the list, other methods ignored', () => {
    const sale = restoreFromInvoice(
      {
        invoice_number: 'POS-0042',
        invoice_date: '2026-02-10',
        warehouse_id: 2,
        customer_id: 30,
        customer_name: 'New Buyer',
        customer_phone: '777',
        discount_type: 'percent',
        discount_value: 5,
        payment_transactions: [
          { payment_method_id: 1, amount: 200 },
          { payment_method_id: 9, amount: 18, is_cheque: false },
          { payment_method_id: 4, amount: 99 },
        ],
        items: [{ item_id: 11, unit_id: 1, quantity: 2, unit_price: 100, item_name: 'Rice 1kg' }],
      },
      options,
    )
    expect([sale.invoiceNumber, sale.invoiceDate, sale.extraCustomer, sale.customer.customerId]).toEqual(['POS-0042', '2026-02-10', { id: 30, name: 'New Buyer', phone: '777' }, 30])
    expect(sale.payments).toEqual({ cash: 200, other: 18, isCheque: false, creditNote: null })
    expect(sale.lines[0].item).toBe(rice)
  })

  it('a server draft holds its body in pos_draft_data.invoice or pos_draft_data itself', () => {
    expect(draftBody({ pos_draft_data: { invoice: { warehouse_id: 1 } } })).toEqual({ warehouse_id: 1 })
    expect(draftBody({ pos_draft_data: { warehouse_id: 2 } })).toEqual({ warehouse_id: 2 })
    expect(draftBody({})).toBeNull()
  })
})
