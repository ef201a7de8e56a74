import { describe, expect, it } from 'vitest'
import { candy, item, line, oil, rice, soap } from './posFixtures'
import { availableQty, computeTotals, formatQty, round2 } from './posTotals'
import type { PosTotals } from './posTotals'
import type { CartLine, DiscountState } from './posTypes'

type Expected = Omit<PosTotals, 'factor' | 'mrpTotal' | 'preRound'> & { preRound: number }

const none: DiscountState = { isPercent: false, input: 0 }

/** 10.05 untaxed: 10 % of it is exactly 1.005, a half paisa. */
const tea = item({ id: 15, name: 'Tea Cup', sale_price: 10.05 })

// Every expected figure below is worked by hand from the page's rules.
const carts: Array<[string, CartLine[], DiscountState, number, Expected]> = [
  [
    'two at 100.00, 18 % on top, 10 % off',
    [line(rice, 2)],
    { isPercent: true, input: 10 },
    0,
    // tax 36 scaled by 0.9 = 32.40; 180 + 32.40 = 212.40, rounds to 212
    { subtotal: 200, savings: 20, discount: 20, taxShown: 32.4, exclusiveTax: 36, fare: 0, preRound: 212.4, grandTotal: 212, roundOff: -0.4 },
  ],
  [
    '118.00 with 18 % inside',
    [line(soap, 1)],
    none,
    0,
    // 118 × 18 / 118 = 18 shown, nothing added
    { subtotal: 118, savings: 7, discount: 0, taxShown: 18, exclusiveTax: 0, fare: 0, preRound: 118, grandTotal: 118, roundOff: 0 },
  ],
  [
    'flat discount above the subtotal is capped',
    [line(rice, 2)],
    { isPercent: false, input: 500 },
    0,
    { subtotal: 200, savings: 20, discount: 200, taxShown: 0, exclusiveTax: 36, fare: 0, preRound: 0, grandTotal: 0, roundOff: 0 },
  ],
  [
    'box of 12 at 50 a litre, fare 40.50',
    [line(oil, 2, 1)],
    none,
    40.5,
    // 600 a box × 2 = 1200; MRP 660 × 2 = 1320; 5 % = 60; 1200 + 60 + 40.50 = 1300.50 rounds up
    { subtotal: 1200, savings: 120, discount: 0, taxShown: 60, exclusiveTax: 60, fare: 40.5, preRound: 1300.5, grandTotal: 1301, roundOff: 0.5 },
  ],
  [
    'inclusive, exclusive and untaxed lines, 5 % off, fare 20',
    [line(soap, 1), line(rice, 1), line(candy, 3)],
    { isPercent: true, input: 5 },
    20,
    // subtotal 118 + 100 + 30.75 = 248.75; 5 % = 12.4375 → 12.44; factor 236.31 / 248.75 = 0.94998995
    // tax 18 + 18 = 36 × factor = 34.1996 → 34.20; exclusive 18 × factor = 17.0998 → 17.10
    // 248.75 − 12.44 + 17.10 + 20 = 273.41 → 273, round-off −0.41; MRP 235 is below the subtotal
    { subtotal: 248.75, savings: 0, discount: 12.44, taxShown: 34.2, exclusiveTax: 18, fare: 20, preRound: 273.41, grandTotal: 273, roundOff: -0.41 },
  ],
  [
    'negative fare counts as none, empty discount as none',
    [line(candy, 2)],
    { isPercent: true, input: Number.NaN },
    -5,
    { subtotal: 20.5, savings: 0, discount: 0, taxShown: 0, exclusiveTax: 0, fare: 0, preRound: 20.5, grandTotal: 21, roundOff: 0.5 },
  ],
  [
    'a half paisa of discount rounds up',
    [line(tea, 1)],
    { isPercent: true, input: 10 },
    0,
    // 10 % of 10.05 = 1.005 → 1.01; 10.05 − 1.01 = 9.04 → 9, round-off −0.04
    { subtotal: 10.05, savings: 0, discount: 1.01, taxShown: 0, exclusiveTax: 0, fare: 0, preRound: 9.04, grandTotal: 9, roundOff: -0.04 },
  ],
  [
    'three half-paisa lines',
    [line(tea, 3)],
    { isPercent: true, input: 10 },
    1.005,
    // 30.15; 10 % = 3.015 → 3.02; fare 1.005 → 1.01; 30.15 − 3.02 + 1.01 = 28.14 → 28, round-off −0.14
    { subtotal: 30.15, savings: 0, discount: 3.02, taxShown: 0, exclusiveTax: 0, fare: 1.01, preRound: 28.14, grandTotal: 28, roundOff: -0.14 },
  ],
  ['empty cart', [], { isPercent: true, input: 10 }, 0, { subtotal: 0, savings: 0, discount: 0, taxShown: 0, exclusiveTax: 0, fare: 0, preRound: 0, grandTotal: 0, roundOff: 0 }],
]

describe('cart totals', () => {
  it.each(carts)('%s', (_name, cart, discount, fare, expected) => {
    const totals = computeTotals(cart, discount, fare)
    expect({
      subtotal: totals.subtotal,
      savings: totals.savings,
      discount: totals.discount,
      taxShown: totals.taxShown,
      exclusiveTax: totals.exclusiveTax,
      fare: totals.fare,
      preRound: totals.preRound,
      grandTotal: totals.grandTotal,
      roundOff: totals.roundOff,
    }).toEqual(expected)
  })

  it('the factor is 1 for an empty subtotal and the discounted share otherwise', () => {
    expect(computeTotals([], none, 0).factor).toBe(1)
    expect(computeTotals([line(rice, 2)], { isPercent: true, input: 10 }, 0).factor).toBeCloseTo(0.9, 12)
  })
})

describe('round2', () => {
  // Halves go up as on paper, although 1.005, 2.675 and 0.285 are stored just below the half.
  it.each<[number, number]>([
    [1.005, 1.01],
    [2.675, 2.68],
    [0.285, 0.29],
    [4.015, 4.02],
    [1.0049, 1],
    [12.4375, 12.44],
    [-0.04, -0.04],
    [0, 0],
  ])('%s → %s', (x, expected) => {
    expect(round2(x)).toBe(expected)
  })
})

describe('available quantity', () => {
  it.each<[string, number, number | null, number, string]>([
    ['2.9999 in the base unit counts as 3', 2.9999, 1, 3, '3'],
    ['2.9995 in the base unit counts as 3', 2.9995, 1, 3, '3'],
    ['25 pieces are 2.08 boxes of 12', 25, 12, 2.08, '2.08'],
    ['30 litres are 2.5 boxes of 12', 30, 12, 2.5, '2.5'],
    ['a missing rate counts as 1', 5, null, 5, '5'],
    ['no stock', 0, 1, 0, '0'],
    ['a fraction of a unit', 0.75, 1, 0.75, '0.75'],
  ])('%s', (_name, stock, rate, expected, shown) => {
    const qty = availableQty({ current_stock: stock }, rate)
    expect(qty).toBe(expected)
    expect(formatQty(qty)).toBe(shown)
  })
})
