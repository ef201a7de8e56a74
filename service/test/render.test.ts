import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { csv } from '../src/render/tables.js';
import { invoiceTotals } from '../src/totals.js';

describe('report files', () => {
  it('quotes CSV cells and defuses spreadsheet formulas in text', () => {
    const cases: Array<[string | number | null, string]> = [
      ['plain', 'plain'],
      ['a,b', '"a,b"'],
      ['say "hi"', '"say ""hi"""'],
      ['=HYPERLINK("http://x")', `"'=HYPERLINK(""http://x"")"`],
      ['+91 98220', "'+91 98220"],
      [-12.5, '-12.5'],
      [null, ''],
    ];
    for (const [cell, expected] of cases) {
      assert.equal(csv(['h'], [[cell]]).toString(), `h\r\n${expected}\r\n`, String(cell));
    }
  });
});

describe('invoice totals', () => {
  it('scales taxes by the bill discount, adds exclusive tax and rounds to rupees', () => {
    const excl = { quantity: 1, unit_price: 100, tax_rate: 18, is_tax_inclusive: false };
    const incl = { quantity: 1, unit_price: 118, tax_rate: 18, is_tax_inclusive: true };
    const cases: Array<[string, Parameters<typeof invoiceTotals>, Partial<ReturnType<typeof invoiceTotals>>]> = [
      ['5 % off two exclusive lines', [[excl, excl], { discountType: 'percent', discountValue: 5 }], { sales_value: 200, discount_amount: 10, tax_amount: 34.2, round_off: -0.2, bill_amount: 224 }],
      ['inclusive tax stays inside', [[incl], {}], { tax_amount: 18, bill_amount: 118 }],
      ['flat discount capped at the subtotal', [[excl], { discountType: 'flat', discountValue: 500, fare: 50 }], { discount_amount: 100, bill_amount: 50 }],
      ['fare and a fixed round-off', [[excl, excl], { fare: 50, roundOff: 0 }], { tax_amount: 36, bill_amount: 286 }],
    ];
    for (const [name, args, expected] of cases) {
      const t = invoiceTotals(...args);
      assert.deepEqual(Object.fromEntries(Object.keys(expected).map((k) => [k, t[k as keyof typeof t]])), expected, name);
    }
  });
});
