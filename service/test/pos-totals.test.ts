import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { posInvoiceTotals, type TaxedLine, type Totals } from '../src/totals.js';

const line = (unit_price: number, quantity: number, tax_rate: number, is_tax_inclusive = false): TaxedLine => ({ unit_price, quantity, tax_rate, is_tax_inclusive });

// Worked by hand with the counter's rules (round to paise at each step the checkout page does).
const cases: Array<[string, TaxedLine[], { discountType?: string; discountValue?: number; fare?: number }, Totals]> = [
  [
    'two at 100.00, 18 % on top, 10 % off',
    [line(100, 2, 18)],
    { discountType: 'percent', discountValue: 10 },
    // tax 36 × 0.9 = 32.40; 180 + 32.40 = 212.40 → 212
    { sales_value: 200, discount_amount: 20, tax_amount: 32.4, fare: 0, round_off: -0.4, bill_amount: 212 },
  ],
  [
    '118.00 with 18 % inside',
    [line(118, 1, 18, true)],
    {},
    { sales_value: 118, discount_amount: 0, tax_amount: 18, fare: 0, round_off: 0, bill_amount: 118 },
  ],
  [
    'the exclusive tax is rounded before the discount scales it',
    [line(10.09, 1, 18)],
    { discountType: 'percent', discountValue: 10 },
    // discount 1.009 → 1.01; factor 9.08 / 10.09; tax 1.8162 → 1.82, × factor = 1.6378 → 1.64
    // 10.09 − 1.01 + 1.64 = 10.72 → 11, round-off 0.28 (rounding 1.8162 × factor once would give 0.29)
    { sales_value: 10.09, discount_amount: 1.01, tax_amount: 1.63, fare: 0, round_off: 0.28, bill_amount: 11 },
  ],
  [
    'half-paisa discounts round up, small and large',
    [line(10.05, 1, 0), line(40.15, 1, 0)],
    { discountType: 'percent', discountValue: 10 },
    // 50.20; 10 % = 5.02 exactly; then alone: 10.05 → 1.005 → 1.01 and 40.15 → 4.015 → 4.02 (next cases)
    { sales_value: 50.2, discount_amount: 5.02, tax_amount: 0, fare: 0, round_off: -0.18, bill_amount: 45 },
  ],
  [
    'a 10.05 line with 10 % off',
    [line(10.05, 1, 0)],
    { discountType: 'percent', discountValue: 10 },
    // 1.005 → 1.01; 10.05 − 1.01 = 9.04 → 9
    { sales_value: 10.05, discount_amount: 1.01, tax_amount: 0, fare: 0, round_off: -0.04, bill_amount: 9 },
  ],
  [
    'a 40.15 line with 10 % off',
    [line(40.15, 1, 0)],
    { discountType: 'percent', discountValue: 10 },
    // 4.015 → 4.02; 40.15 − 4.02 = 36.13 → 36
    { sales_value: 40.15, discount_amount: 4.02, tax_amount: 0, fare: 0, round_off: -0.13, bill_amount: 36 },
  ],
  [
    'a flat discount above the subtotal is capped; the fare stays',
    [line(50, 1, 5)],
    { discountType: 'flat', discountValue: 80, fare: 20.5 },
    // factor 0: nothing of the tax remains; 0 + 0 + 20.50 → 21
    { sales_value: 50, discount_amount: 50, tax_amount: 0, fare: 20.5, round_off: 0.5, bill_amount: 21 },
  ],
];

describe('POS bill totals', () => {
  for (const [name, lines, opts, expected] of cases) {
    it(name, () => assert.deepEqual(posInvoiceTotals(lines, opts), expected));
  }
});
