import { describe, expect, it } from 'vitest'
import { allocateOldestFirst, checkAllocation, toPaise } from './allocation'
import type { OpenDocument } from './allocation'

// Two invoices of one customer, in paise: INV-1 of 1 Nov owes Rs 1,500.00, INV-2 of 3 Nov Rs 800.00.
const INV1: OpenDocument = { id: 7, number: 'INV-1', date: '2026-11-01', outstanding: 150000 }
const INV2: OpenDocument = { id: 3, number: 'INV-2', date: '2026-11-03', outstanding: 80000 }

describe('allocateOldestFirst', () => {
  it.each<[string, number, OpenDocument[], Record<number, number>]>([
    ['exactly the two invoices', 230000, [INV1, INV2], { 7: 150000, 3: 80000 }],
    ['part of the newer one', 200000, [INV1, INV2], { 7: 150000, 3: 50000 }],
    ['part of the older one only', 100000, [INV1, INV2], { 7: 100000, 3: 0 }],
    ['more than both: the rest stays on account', 250000, [INV1, INV2], { 7: 150000, 3: 80000 }],
    ['nothing for a zero amount', 0, [INV1, INV2], { 7: 0, 3: 0 }],
    ['by date, not by the order given', 100000, [INV2, INV1], { 7: 100000, 3: 0 }],
    ['the same day by id', 50000, [{ ...INV1, date: '2026-11-03' }, INV2], { 3: 50000, 7: 0 }],
    ['no open invoices', 50000, [], {}],
  ])('%s', (_name, amount, docs, shares) => expect(allocateOldestFirst(amount, docs)).toEqual(shares))

  it('adds paise without drift: Rs 0.10 and Rs 0.20 take all of Rs 0.30', () => {
    const docs = [{ ...INV1, outstanding: toPaise(0.1) }, { ...INV2, outstanding: toPaise(0.2) }]
    expect([toPaise(0.3), toPaise(1005.1), toPaise(0.1 + 0.2)]).toEqual([30, 100510, 30])
    expect(allocateOldestFirst(toPaise(0.3), docs)).toEqual({ 7: 10, 3: 20 })
    expect(checkAllocation(toPaise(0.3), docs, { 7: 10, 3: 20 }).onAccount).toBe(0)
  })
})

describe('checkAllocation', () => {
  it.each<[string, number, Record<number, number>, number, number, Record<string, string>]>([
    ['an edited split within both', 200000, { 7: 100000, 3: 80000 }, 180000, 20000, {}],
    ['all of it on account', 50000, {}, 0, 50000, {}],
    ['a share above the bill is refused', 200000, { 7: 100000, 3: 80001 }, 180001, 19999, { 3: 'Rs 800.01 is more than the Rs 800.00 outstanding on INV-2.' }],
    ['shares above the amount are refused', 100000, { 7: 60000, 3: 50000 }, 110000, 0, { total: 'The allocations (Rs 1,100.00) are more than the amount (Rs 1,000.00).' }],
    ['a negative share is refused', 100000, { 7: -100 }, -100, 100100, { 7: 'An allocation may not be negative.' }],
    ['a zero amount is refused', 0, {}, 0, 0, { amount: 'Enter an amount more than zero.' }],
  ])('%s', (_name, amount, shares, allocated, onAccount, errors) => {
    expect(checkAllocation(amount, [INV1, INV2], shares)).toEqual({ allocated, onAccount, errors })
  })
})
