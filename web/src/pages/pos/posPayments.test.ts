import { describe, expect, it } from 'vitest'
import { cashAmount, chequeVisible, emptyPayments, fillSlot, otherAmount, summarisePayments } from './posPayments'
import type { PaymentState } from './posTypes'

const pay = (over: Partial<PaymentState>): PaymentState => ({ ...emptyPayments(), ...over })

describe('payments', () => {
  it.each<[string, number, PaymentState, { tendered: number; changeDue: number; remaining: number; cashPaid: number }]>([
    ['cash 500 against 212', 212, pay({ cash: 500 }), { tendered: 500, changeDue: 288, remaining: 0, cashPaid: 212 }],
    ['cash short of the total', 212, pay({ cash: 200 }), { tendered: 200, changeDue: 0, remaining: 12, cashPaid: 200 }],
    ['card covers part, cash the rest with change', 212, pay({ cash: 100, other: 150 }), { tendered: 250, changeDue: 38, remaining: 0, cashPaid: 62 }],
    ['credit note and card cover it all', 118, pay({ other: 88, creditNote: { id: 4, amount: 30 } }), { tendered: 118, changeDue: 0, remaining: 0, cashPaid: 0 }],
    ['nothing paid', 50, pay({}), { tendered: 0, changeDue: 0, remaining: 50, cashPaid: 0 }],
  ])('%s', (_name, total, p, expected) => {
    const s = summarisePayments(total, p)
    expect({ tendered: s.tendered, changeDue: s.changeDue, remaining: s.remaining, cashPaid: s.cashPaid }).toEqual(expected)
  })

  it('cash is whole rupees, never negative, never capped', () => {
    expect([cashAmount(99.5), cashAmount(-5), cashAmount('abc'), cashAmount(10000.4)]).toEqual([100, 0, 0, 10000])
  })

  it('the second slot is capped at the total less cash and the credit note', () => {
    const p = pay({ cash: 100, creditNote: { id: 1, amount: 50 } })
    expect(otherAmount(200, 212, p)).toBe(62)
    expect(otherAmount(40.4, 212, p)).toBe(40)
    expect(otherAmount(10, 212, pay({ cash: 300 }))).toBe(0)
  })

  it('"Fill" adds the remaining balance to a slot and does nothing when all is paid', () => {
    expect(fillSlot('other', 212, pay({ cash: 100 })).other).toBe(112)
    expect(fillSlot('cash', 212, pay({ cash: 12 })).cash).toBe(212)
    const paid = pay({ cash: 212 })
    expect(fillSlot('other', 212, paid)).toBe(paid)
  })

  it('the cheque box shows for a cheque method holding an amount', () => {
    expect([chequeVisible(true, pay({ other: 10 })), chequeVisible(true, pay({})), chequeVisible(false, pay({ other: 10 }))]).toEqual([true, false, false])
  })
})
