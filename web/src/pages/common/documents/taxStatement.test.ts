import { describe, expect, it } from 'vitest'
import { gstKind, taxStatement } from './taxStatement'

describe('GST type', () => {
  it.each([
    ['same state', '27', '27', 'intra'],
    ['other state', '27', '29', 'inter'],
    ['party without a state is taken as local', '27', null, 'intra'],
    ['business without a state', null, '29', 'intra'],
    ['codes compared without case or blanks', ' mh ', 'MH', 'intra'],
  ] as const)('%s', (_, own, theirs, kind) => {
    expect(gstKind(own, theirs)).toBe(kind)
  })
})

describe('tax statement of the totals panel', () => {
  // Worked by hand; every case checks taxable + taxes + fare + round-off = net in paise.
  it.each([
    // Inclusive line of 759.00 at 18 % plus nothing: tax inside = 759 − 759/1.18 = 115.779… → 115.78;
    // net 759.00; taxable = 759.00 − 115.78 = 643.22; halves 57.89 + 57.89.
    ['inclusive line, same state', { net: 759, taxAmount: 115.78, fare: 0, roundOff: 0, businessState: '27', partyState: '27' },
      { kind: 'intra', taxable: 643.22, cgst: 57.89, sgst: 57.89, igst: 0, fare: 0, roundOff: 0, net: 759 }],
    // The bill: 608.79 taxable, 150.00 tax, round-off 0.21, net 759.00 (taxable 759 − 150 − 0.21).
    ['round-off shown and counted', { net: 759, taxAmount: 150, fare: 0, roundOff: 0.21, businessState: '27', partyState: '27' },
      { kind: 'intra', taxable: 608.79, cgst: 75, sgst: 75, igst: 0, fare: 0, roundOff: 0.21, net: 759 }],
    // Odd paisa: tax 36.15 → CGST 18.08, SGST 18.07; 200 + 36.15 + 50 fare − 0.15 = 286.00.
    ['odd paisa of tax goes to CGST', { net: 286, taxAmount: 36.15, fare: 50, roundOff: -0.15, businessState: '27', partyState: null },
      { kind: 'intra', taxable: 200, cgst: 18.08, sgst: 18.07, igst: 0, fare: 50, roundOff: -0.15, net: 286 }],
    // Other state: IGST whole; 224 net − 34.20 tax − (−0.20) round-off = 190.00 taxable (200 less 5 % discount).
    ['other state, after a bill discount', { net: 224, taxAmount: 34.2, fare: null, roundOff: -0.2, businessState: '27', partyState: '29' },
      { kind: 'inter', taxable: 190, cgst: 0, sgst: 0, igst: 34.2, fare: 0, roundOff: -0.2, net: 224 }],
    // Float sums: 0.1 + 0.2 style figures still land on whole paise.
    ['float noise does not reach the paisa', { net: 0.3, taxAmount: 0.1 + 0.2 - 0.3, fare: 0.1 + 0.2, roundOff: 0, businessState: '27', partyState: '27' },
      { kind: 'intra', taxable: 0, cgst: 0, sgst: 0, igst: 0, fare: 0.3, roundOff: 0, net: 0.3 }],
    ['zero-value invoice', { net: 0, taxAmount: 0, fare: 0, roundOff: 0, businessState: '27', partyState: '27' },
      { kind: 'intra', taxable: 0, cgst: 0, sgst: 0, igst: 0, fare: 0, roundOff: 0, net: 0 }],
  ] as const)('%s', (_, input, expected) => {
    const s = taxStatement(input)
    expect(s).toEqual(expected)
    const p = (v: number) => Math.round(v * 100)
    expect(p(s.taxable) + p(s.cgst) + p(s.sgst) + p(s.igst) + p(s.fare) + p(s.roundOff)).toBe(p(s.net))
  })
})
