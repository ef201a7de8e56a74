import { describe, expect, it } from 'vitest'
import { buildSaleBody, buildSlip, saleBodyValid, utcDate } from './posBody'
import type { SaleInput } from './posBody'
import { line, rice, soap } from './posFixtures'
import { emptyPayments } from './posPayments'
import { computeTotals } from './posTotals'

// 01:30 on 2 March in India is still 1 March in UTC.
const earlyMorningIst = new Date('2026-03-01T20:00:00Z')

function sale(over: Partial<SaleInput>): SaleInput {
  const cart = over.cart ?? [line(rice, 2)]
  const discount = over.discount ?? { isPercent: true, input: 10 }
  const fare = over.fare ?? 0
  return {
    cart,
    totals: computeTotals(cart, discount, fare),
    payments: { ...emptyPayments(), cash: 500 },
    customer: { customerId: null, walkinName: '  Ravi ', walkinPhone: '' },
    warehouseId: 3,
    discount,
    fare,
    canDiscount: true,
    draft: false,
    cashMethod: { id: 1, name: 'Cash' },
    otherMethodId: 9,
    editDate: null,
    now: earlyMorningIst,
    ...over,
  }
}

describe('request body', () => {
  it('walk-in paying cash with change, 10 % off two at 100.00', () => {
    expect(buildSaleBody(sale({}))).toEqual({
      customer_id: null,
      customer_name: 'Ravi',
      customer_phone: null,
      warehouse_id: 3,
      invoice_date: '2026-03-01',
      draft: false,
      payment_methods: [{ payment_method_id: 1, amount: 212 }],
      sales_value: 200,
      fare: 0,
      discount_type: 'percent',
      discount_value: 10,
      bill_amount: 212,
      receipt_amount: 212,
      items: [{ item_id: 11, unit_id: 1, quantity: 2, unit_price: 100, tax_id: 5, tax_rate: 18 }],
    })
  })

  it('chosen customer, no system cash method, cheque and credit note, invoice later, fare', () => {
    const body = buildSaleBody(
      sale({
        cart: [line(soap, 1)],
        discount: { isPercent: false, input: 0 },
        fare: 12.5,
        // 118 + 12.50 = 130.50 → 131: cash 50, credit note 30, card 51
        payments: { cash: 50, other: 51, isCheque: true, creditNote: { id: 4, amount: 30 } },
        customer: { customerId: 7, walkinName: 'ignored', walkinPhone: '98' },
        cashMethod: null,
        draft: true,
      }),
    )
    expect(body).toEqual({
      customer_id: 7,
      customer_name: null,
      customer_phone: null,
      warehouse_id: 3,
      invoice_date: '2026-03-01',
      draft: true,
      payment_methods: [
        { method: 'CASH', amount: 50 },
        { payment_method_id: 9, amount: 51, is_cheque: true },
        { method: 'CREDIT', amount: 30 },
      ],
      sales_value: 118,
      fare: 12.5,
      bill_amount: 131,
      receipt_amount: 131,
      items: [{ item_id: 12, unit_id: 1, quantity: 1, unit_price: 118, tax_id: 5, tax_rate: 18 }],
    })
  })

  it('an edited online sale keeps its date; no discount fields without the permission; empty slots left out', () => {
    const body = buildSaleBody(sale({ editDate: '2026-02-10', canDiscount: false, discount: { isPercent: true, input: 0 }, payments: { ...emptyPayments(), other: 236 } }))
    expect(body.invoice_date).toBe('2026-02-10')
    expect(body).not.toHaveProperty('discount_type')
    expect(body).not.toHaveProperty('discount_value')
    expect(body.payment_methods).toEqual([{ payment_method_id: 9, amount: 236 }])
  })

  it.each<[string, Record<string, unknown>, boolean]>([
    ['as built', {}, true],
    ['no items', { items: [] }, false],
    ['a walk-in name of 151 characters', { customer_name: 'x'.repeat(151) }, false],
    ['a walk-in phone of 16 digits', { customer_phone: '1'.repeat(16) }, false],
    ['a payment below 0.01', { payment_methods: [{ method: 'CASH', amount: 0 }] }, false],
    ['a negative fare', { fare: -1 }, false],
    ['an unknown discount type', { discount_type: 'bogo' }, false],
    ['an item without a unit', { items: [{ item_id: 11, unit_id: null, quantity: 1, unit_price: 1 }] }, false],
    ['a quantity below 0.01', { items: [{ item_id: 11, unit_id: 1, quantity: 0.001, unit_price: 1 }] }, false],
    ['no warehouse', { warehouse_id: null }, false],
  ])('checks: %s', (_name, change, valid) => {
    expect(saleBodyValid({ ...buildSaleBody(sale({})), ...change })).toBe(valid)
  })

  it('today is the UTC date', () => {
    expect(utcDate(earlyMorningIst)).toBe('2026-03-01')
    expect(utcDate(new Date('2026-03-01T18:29:59Z'))).toBe('2026-03-01')
  })
})

describe('receipt slip', () => {
  it('of the walk-in cash sale', () => {
    const s = sale({})
    expect(
      buildSlip({
        companyName: 'Shop',
        reference: 'POS-0001',
        now: earlyMorningIst,
        cart: s.cart,
        totals: s.totals,
        payments: s.payments,
        customer: s.customer,
        chosen: null,
        cashLabel: 'Cash',
        otherLabel: 'UPI',
        offline: false,
      }),
    ).toEqual({
      companyName: 'Shop',
      reference: 'POS-0001',
      date: earlyMorningIst,
      partyName: 'Ravi',
      partyPhone: null,
      lines: [{ name: 'Rice 1kg', qty: 2, unitPrice: 100, lineTotal: 200 }],
      subtotal: 200,
      taxTotal: 32.4,
      fare: 0,
      // savings against MRP (220 − 200), not the bill discount
      discount: 20,
      roundOff: -0.4,
      grandTotal: 212,
      payments: [{ name: 'Cash', amount: 212 }],
      changeDue: 288,
      lineCount: 1,
      totalQty: 2,
      offline: false,
    })
  })

  it('names a chosen customer, else "Walk-in"; lists the credit note last', () => {
    const s = sale({ payments: { cash: 0, other: 182, isCheque: false, creditNote: { id: 4, amount: 30 } } })
    const base = { companyName: '', reference: 'OFF-ABC123', now: earlyMorningIst, cart: s.cart, totals: s.totals, payments: s.payments, cashLabel: 'Cash', otherLabel: 'UPI', offline: true }
    const chosen = buildSlip({ ...base, customer: { customerId: 7, walkinName: '', walkinPhone: '' }, chosen: { id: 7, name: 'Asha', phone: '9876543210' } })
    expect([chosen.partyName, chosen.partyPhone, chosen.payments]).toEqual([
      'Asha',
      '9876543210',
      [
        { name: 'UPI', amount: 182 },
        { name: 'Credit Note', amount: 30 },
      ],
    ])
    const nobody = buildSlip({ ...base, customer: { customerId: null, walkinName: ' ', walkinPhone: '' }, chosen: null })
    expect([nobody.partyName, nobody.partyPhone]).toEqual(['Walk-in', null])
  })
})
