import { describe, expect, it } from 'vitest'
import {
  autoRoundOff, balanceAfterPayment, billDiscount, lineAmount, lineDiscountOnMrp, lineTax, mrpSavings, netTotal,
  rescaleUnitPrice, round2, totalsWithBillDiscount, totalsWithoutBillDiscount, unitMrp, unitPriceFor,
} from './lineTotals'
import type { BillDiscount, LineFigures } from './lineTotals'

// Every expected value below is worked out by hand from the rules, not copied from a run.

const excl = (quantity: number, unitPrice: number, taxRate: number | null): LineFigures => ({ quantity, unitPrice, taxRate, taxInclusive: false })
const incl = (quantity: number, unitPrice: number, taxRate: number | null): LineFigures => ({ quantity, unitPrice, taxRate, taxInclusive: true })

describe('round2 rounds halves up despite binary error', () => {
  it.each<[number | null, number]>([
    [1.005, 1.01], // 1.00499… in binary
    [4.015, 4.02], // 4.01499…; above 2 rupees a fixed increment no longer reaches the half
    [2.135, 2.14],
    [1234.565, 1234.57],
    [4.0149, 4.01], // a real fraction below the half stays below
    [0.125, 0.13],
    [-0.125, -0.12],
    [224.2, 224.2],
    [33.3333, 33.33],
    [null, 0],
    [Number.NaN, 0],
  ])('round2(%s) = %s', (x, expected) => {
    expect(round2(x)).toBe(expected)
  })
})

describe('units and prices', () => {
  it.each<[string, number, number]>([
    ['MRP 40 per piece in a box of 12', unitPriceFor(40, 12), 480],
    ['52.50 per piece in a pack of 6', unitPriceFor(52.5, 6), 315],
    ['missing conversion rate counts as 1', unitPriceFor(19.99, null), 19.99],
    ['box of 12 at 480 back to pieces', rescaleUnitPrice(480, 12, 1), 40],
    ['pack of 6 at 315 to a case of 12', rescaleUnitPrice(315, 6, 12), 630],
    ['100 for a unit of 3 to single pieces', rescaleUnitPrice(100, 3, 1), 33.33],
  ])('%s', (_label, actual, expected) => {
    expect(actual).toBe(expected)
  })
})

describe('line tax, inclusive and exclusive', () => {
  it.each<[string, number, number | null, boolean, number]>([
    ['exclusive 0 %', 31.5, 0, false, 0],
    ['exclusive 5 %', 105, 5, false, 5.25],
    ['exclusive 12 %', 300, 12, false, 36],
    ['exclusive 18 %', 100, 18, false, 18],
    ['exclusive 28 %', 250, 28, false, 70],
    ['inclusive 5 %', 630, 5, true, 30],
    ['inclusive 12 %', 224, 12, true, 24],
    ['inclusive 18 %', 118, 18, true, 18],
    ['inclusive 28 %', 128, 28, true, 28],
    ['no tax on the line', 500, null, false, 0],
  ])('%s', (_label, amount, rate, inclusive, expected) => {
    expect(lineTax(amount, rate, inclusive)).toBeCloseTo(expected, 6)
  })

  it('line amount is quantity × unit price, fractional quantities included', () => {
    expect(lineAmount(1.5, 200)).toBe(300)
    expect(lineAmount(0.25, 88)).toBe(22)
    expect(lineAmount(null, 88)).toBe(0)
  })
})

describe('discount on MRP and savings', () => {
  it.each<[number | null, number, number | null]>([
    [480, 432, 10],
    [480, 455, 5.2], // 25 / 480 = 5.208 %
    [480, 480, null],
    [480, 500, null],
    [null, 100, null],
  ])('MRP %s, rate %s → %s %', (mrp, rate, expected) => {
    expect(lineDiscountOnMrp(mrp, rate)).toBe(expected)
  })

  it('MRP of a unit scales by the conversion rate; none without an MRP', () => {
    expect(unitMrp(40, 12)).toBe(480)
    expect(unitMrp(null, 12)).toBeNull()
    expect(unitMrp(0, 12)).toBeNull()
  })

  it('savings: lines without MRP count at their rate, never negative overall', () => {
    // 2 boxes at 432 against MRP 40 × 12 = 480 → MRP 960, paid 864; a line of 100 without MRP.
    expect(mrpSavings([
      { quantity: 2, unitPrice: 432, conversionRate: 12, mrp: 40 },
      { quantity: 1, unitPrice: 100, conversionRate: 1, mrp: null },
    ])).toEqual({ mrpTotal: 1060, savings: 96 })
    expect(mrpSavings([{ quantity: 1, unitPrice: 12, conversionRate: 1, mrp: 10 }])).toEqual({ mrpTotal: 10, savings: 0 })
  })
})

describe('bill discount', () => {
  it.each<[string, number, BillDiscount | null, number, number]>([
    ['5 % of 200', 200, { type: 'percent', value: 5 }, 10, 0.95],
    ['10 % of 930', 930, { type: 'percent', value: 10 }, 93, 0.9],
    ['5 % of 20.10 is 1.005, rounded up', 20.1, { type: 'percent', value: 5 }, 1.01, 19.09 / 20.1],
    ['flat 25 of 200', 200, { type: 'flat', value: 25 }, 25, 0.875],
    ['flat above the subtotal is capped', 100, { type: 'flat', value: 150 }, 100, 0],
    ['no type', 200, { type: null, value: 5 }, 0, 1],
    ['zero value', 200, { type: 'percent', value: 0 }, 0, 1],
    ['negative value', 200, { type: 'flat', value: -5 }, 0, 1],
    ['empty subtotal', 0, { type: 'percent', value: 5 }, 0, 1],
    ['no discount at all', 200, null, 0, 1],
  ])('%s', (_label, subtotal, discount, expectedDiscount, expectedRatio) => {
    const result = billDiscount(subtotal, discount)
    expect(result.discount).toBeCloseTo(expectedDiscount, 9)
    expect(result.ratio).toBeCloseTo(expectedRatio, 9)
  })
})

interface TotalsCase {
  name: string
  lines: LineFigures[]
  discount?: BillDiscount
  fare?: number
  zeroTax?: boolean
  subtotal: number
  discountAmount: number
  taxAmount: number
  grandTotal: number
  roundOff: number
  net: number
}

describe('document totals with a bill discount', () => {
  const cases: TotalsCase[] = [
    {
      // 2 × 100 at 18 % excl., 5 %: tax round2(36 × 0.95) = 34.2; 200 − 10 + 34.2 = 224.2.
      name: 'two exclusive lines, percent discount, round-off down',
      lines: [excl(1, 100, 18), excl(1, 100, 18)],
      discount: { type: 'percent', value: 5 },
      subtotal: 200, discountAmount: 10, taxAmount: 34.2, grandTotal: 224.2, roundOff: -0.2, net: 224,
    },
    {
      name: 'one inclusive line: the tax is inside, the total stays',
      lines: [incl(1, 118, 18)],
      subtotal: 118, discountAmount: 0, taxAmount: 18, grandTotal: 118, roundOff: 0, net: 118,
    },
    {
      // 31.5 (0 %) + 105 (5 %: 5.25) + 224 incl. (12 %: 24) + 250 (28 %: 70); fare 40.
      // all tax 99.25, exclusive 75.25; 610.5 + 75.25 + 40 = 725.75 → +0.25.
      name: 'every rate, mixed inclusive, fare, round-off up',
      lines: [excl(3, 10.5, 0), excl(2, 52.5, 5), incl(1, 224, 12), excl(1, 250, 28)],
      fare: 40,
      subtotal: 610.5, discountAmount: 0, taxAmount: 99.25, grandTotal: 725.75, roundOff: 0.25, net: 726,
    },
    {
      // 2 packs of 6 at 52.50 → 315 each, 630 incl. 5 % (tax 30); 1.5 × 200 at 12 % (tax 36).
      // 10 %: discount 93, ratio 0.9; tax round2(66 × 0.9) = 59.4; 930 − 93 + round2(32.4) + 25 = 894.4.
      name: 'unit conversion, inclusive and exclusive, percent discount and fare',
      lines: [incl(2, unitPriceFor(52.5, 6), 5), excl(1.5, 200, 12)],
      discount: { type: 'percent', value: 10 },
      fare: 25,
      subtotal: 930, discountAmount: 93, taxAmount: 59.4, grandTotal: 894.4, roundOff: -0.4, net: 894,
    },
    {
      // Flat 25 on 200 at 18 %: ratio 0.875, tax round2(31.5) = 31.5; 200 − 25 + 31.5 = 206.5 → +0.5.
      name: 'flat discount, half-rupee round-off goes up',
      lines: [excl(2, 100, 18)],
      discount: { type: 'flat', value: 25 },
      subtotal: 200, discountAmount: 25, taxAmount: 31.5, grandTotal: 206.5, roundOff: 0.5, net: 207,
    },
    {
      name: 'flat discount above the subtotal leaves only the fare',
      lines: [excl(1, 100, 18)],
      discount: { type: 'flat', value: 150 },
      fare: 30,
      subtotal: 100, discountAmount: 100, taxAmount: 0, grandTotal: 30, roundOff: 0, net: 30,
    },
    {
      name: 'export without payment of tax: tax 0 whatever the lines say',
      lines: [excl(2, 500, 18), incl(1, 118, 18)],
      zeroTax: true,
      subtotal: 1118, discountAmount: 0, taxAmount: 0, grandTotal: 1118, roundOff: 0, net: 1118,
    },
    {
      // 20.10 at 5 % exclusive: tax 1.005 → round2 1.01; 20.10 + 1.01 = 21.11 → −0.11.
      name: 'tax of 1.005 rounds up to 1.01',
      lines: [excl(1, 20.1, 5)],
      subtotal: 20.1, discountAmount: 0, taxAmount: 1.01, grandTotal: 21.11, roundOff: -0.11, net: 21,
    },
    {
      // 5 % of 20.10 = 1.005 → 1.01; 20.10 − 1.01 = 19.09 → −0.09.
      name: 'discount of 1.005 rounds up to 1.01',
      lines: [excl(1, 20.1, 0)],
      discount: { type: 'percent', value: 5 },
      subtotal: 20.1, discountAmount: 1.01, taxAmount: 0, grandTotal: 19.09, roundOff: -0.09, net: 19,
    },
    {
      // 3 × 33.33 = 99.99 at 18 % excl.: tax 17.9982 → 18.00 both ways; 99.99 + 18 = 117.99 → +0.01.
      name: 'fractional paise in the tax',
      lines: [excl(3, 33.33, 18)],
      subtotal: 99.99, discountAmount: 0, taxAmount: 18, grandTotal: 117.99, roundOff: 0.01, net: 118,
    },
    {
      name: 'no lines',
      lines: [],
      fare: 0,
      subtotal: 0, discountAmount: 0, taxAmount: 0, grandTotal: 0, roundOff: 0, net: 0,
    },
  ]

  it.each(cases)('$name', (c) => {
    const t = totalsWithBillDiscount(c.lines, { discount: c.discount, fare: c.fare, zeroTax: c.zeroTax })
    expect(t.subtotal).toBeCloseTo(c.subtotal, 6)
    expect(t.discount).toBeCloseTo(c.discountAmount, 6)
    expect(t.taxAmount).toBeCloseTo(c.taxAmount, 6)
    expect(t.grandTotal).toBeCloseTo(c.grandTotal, 6)
    expect(t.autoRoundOff).toBe(c.roundOff)
    expect(netTotal(t.grandTotal, t.autoRoundOff)).toBe(c.net)
  })
})

describe('document totals without a bill discount', () => {
  it.each<[string, LineFigures[], number, number, number, number, number]>([
    // name, lines, fare, tax amount, grand total, round-off, net
    ['two exclusive lines of 100 at 18 % and fare 50', [excl(1, 100, 18), excl(1, 100, 18)], 50, 36, 286, 0, 286],
    ['one inclusive line of 118 at 18 %', [incl(1, 118, 18)], 0, 18, 118, 0, 118],
    // 3 × 33.33 at 18 %: 99.99 + 17.9982 = 117.9882; round-off round(1.18) ÷ 100 = 0.01; net round2(117.9982) = 118.
    ['the tax is not rounded before the round-off', [excl(3, 33.33, 18)], 0, 17.9982, 117.9882, 0.01, 118],
  ])('%s', (_label, lines, fare, taxAmount, grandTotal, roundOff, net) => {
    const t = totalsWithoutBillDiscount(lines, { fare })
    expect(t.discount).toBe(0)
    expect(t.taxAmount).toBeCloseTo(taxAmount, 6)
    expect(t.grandTotal).toBeCloseTo(grandTotal, 6)
    expect(t.autoRoundOff).toBe(roundOff)
    expect(netTotal(t.grandTotal, t.autoRoundOff)).toBe(net)
  })
})

describe('round-off and balance', () => {
  it.each<[number, number]>([
    [224.2, -0.2],
    [725.75, 0.25],
    [99.5, 0.5],
    [117.99, 0.01],
    [10, 0],
  ])('automatic round-off of %s is %s', (grand, expected) => {
    expect(autoRoundOff(grand)).toBe(expected)
  })

  it('a typed round-off replaces the automatic one in the net total', () => {
    expect(netTotal(894.4, -0.4)).toBe(894)
    expect(netTotal(894.4, 0.6)).toBe(895)
    expect(netTotal(894.4, null)).toBe(894.4)
  })

  it.each<[number, number | null, number]>([
    [286, 300, -14],
    [224, 200, 24],
    [224, null, 224],
  ])('net %s less received %s is %s', (net, received, expected) => {
    expect(balanceAfterPayment(net, received)).toBe(expected)
  })
})
