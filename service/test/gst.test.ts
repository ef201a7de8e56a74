import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import type { JsonObject } from '../src/http/context.js';
import { amountInWords } from '../src/gst/words.js';
import { gstDocument } from '../src/gst/breakdown.js';
import { indianAmount, share } from '../src/gst/paisa.js';
import { gstr1, gstr3b, hsnSummary, type GstInputs } from '../src/reports/gst-returns.js';
import { stockValuation } from '../src/reports/stock-value.js';
import { profitAndLoss } from '../src/reports/builders.js';
import { summaryRows, taxInvoiceHtml, taxInvoiceLines, type TaxInvoiceModel } from '../src/render/tax-invoice.js';
import { documentHtml } from '../src/render/html.js';
import { receiptEscPos } from '../src/render/escpos.js';
import { escPosLines } from './escpos-lines.js';

describe('amount in words', () => {
  const cases: Array<[number, string]> = [
    [0, 'Rupees Zero Only'],
    [100, 'Rupees One Only'],
    [1900, 'Rupees Nineteen Only'],
    [10000, 'Rupees One Hundred Only'],
    [10000000, 'Rupees One Lakh Only'],
    [807400, 'Rupees Eight Thousand Seventy-Four Only'],
    [123456789_50, 'Rupees Twelve Crore Thirty-Four Lakh Fifty-Six Thousand Seven Hundred Eighty-Nine and Fifty Paise Only'],
    [5, 'Five Paise Only'],
    [210001, 'Rupees Two Thousand One Hundred and One Paise Only'],
  ];
  for (const [paise, words] of cases) it(`${paise} paise`, () => assert.equal(amountInWords(paise), words));
});

describe('paise helpers', () => {
  it('shares a total without losing a paisa and groups digits the Indian way', () => {
    // 100 over 1:1:1 → 33.33… each; the one left goes to the first (ties to the earlier part).
    assert.deepEqual(share(100, [1, 1, 1]), [34, 33, 33]);
    // 5600 over 9000:22400 → 1605.09…, 3994.90…; the leftover paisa to the larger remainder.
    assert.deepEqual(share(5600, [9000, 22400]), [1605, 3995]);
    assert.deepEqual(share(-150, [2, 1]), [-100, -50]);
    assert.equal(indianAmount(123456789), '12,34,567.89');
    assert.equal(indianAmount(-50), '-0.50');
    assert.equal(indianAmount(100000_00), '1,00,000.00');
  });
});

// A shop in Maharashtra (27) in April 2026. Every stored total below is what the invoice form works out,
// done by hand beside each document; every expected report figure is worked by hand in the comments.
const line = (f: JsonObject): JsonObject => ({ conversion_rate: 1, is_tax_inclusive: false, ...f, amount: Math.round(Number(f.quantity) * Number(f.unit_price) * 100) / 100 });
const sale = (f: JsonObject): JsonObject => ({ status: 'ACTIVE', customer_id: null, customer_name: null, discount_amount: 0, fare: 0, round_off: 0, warehouse_id: 1, ...f });
const PARTIES = new Map<number, JsonObject>([
  [1, { id: 1, name: 'Patil Traders', gstin: '27AAACP1234A1Z5', state_code: '27', address: '12, MG Road' }],
  [2, { id: 2, name: 'Rao Stores', gstin: '29AAACR5678B1Z3', state_code: '29' }],
  [3, { id: 3, name: 'Gowda', gstin: null, state_code: '29' }],
  [4, { id: 4, name: 'Kumar Supplies', gstin: '24AAACK1111C1Z1', state_code: '24' }],
  [5, { id: 5, name: 'Pune Wholesale', gstin: '27AAACW2222D1Z2', state_code: '27' }],
]);
const SALES: JsonObject[] = [
  // INV-1 Patil (same state), exclusive, bill discount 150: subtotal 1,000 + 500 = 1,500; ratio 0.9;
  // tax (180 + 60) × 0.9 = 216; bill 1,500 − 150 + 216 = 1,566.
  sale({ id: 1, invoice_number: 'INV-1', invoice_date: '2026-04-02', customer_id: 1, customer_name: 'Patil Traders', sales_value: 1500, discount_amount: 150, tax_amount: 216, bill_amount: 1566, items: [
    line({ item_id: 1, item_name: 'Adapter', hsn_code: '8504', unit_name: 'PCS', quantity: 10, unit_price: 100, tax_rate: 18 }),
    line({ item_id: 2, item_name: 'Tub', hsn_code: '3923', unit_name: 'BOX', quantity: 2, unit_price: 250, tax_rate: 12 }),
  ] }),
  // INV-2 Rao (Karnataka), inclusive 18%: 3 × 118.50 = 355.50; tax 355.50 − 355.50/1.18 = 54.2288 → 54.23; round-off +0.50; bill 356.
  sale({ id: 2, invoice_number: 'INV-2', invoice_date: '2026-04-03', customer_id: 2, customer_name: 'Rao Stores', sales_value: 355.5, tax_amount: 54.23, round_off: 0.5, bill_amount: 356, items: [
    line({ item_id: 1, item_name: 'Adapter', hsn_code: '8504', unit_name: 'PCS', quantity: 3, unit_price: 118.5, tax_rate: 18, is_tax_inclusive: true }),
  ] }),
  // INV-3 walk-in, inclusive 5%: 210 holds 10 of tax; fare 20; bill 230.
  sale({ id: 3, invoice_number: 'POS-1', invoice_date: '2026-04-03', sales_value: 210, tax_amount: 10, fare: 20, bill_amount: 230, items: [
    line({ item_id: 3, item_name: 'Rice', hsn_code: '1006', unit_name: 'KG', quantity: 1, unit_price: 210, tax_rate: 5, is_tax_inclusive: true }),
  ] }),
  // INV-4 Gowda (unregistered, Karnataka) above Rs 1 lakh: 1,00,000 + 18% = 1,18,000 → B2CL.
  sale({ id: 4, invoice_number: 'INV-4', invoice_date: '2026-04-04', customer_id: 3, customer_name: 'Gowda', sales_value: 100000, tax_amount: 18000, bill_amount: 118000, items: [
    line({ item_id: 4, item_name: 'Laptop', hsn_code: '8471', unit_name: 'PCS', quantity: 1, unit_price: 100000, tax_rate: 18 }),
  ] }),
  // INV-5 Gowda, small: 5 × 40 = 200 at 12% (24) and 2 kg × 45 = 90 nil-rated; bill 314.
  sale({ id: 5, invoice_number: 'INV-5', invoice_date: '2026-04-05', customer_id: 3, customer_name: 'Gowda', sales_value: 290, tax_amount: 24, bill_amount: 314, items: [
    line({ item_id: 2, item_name: 'Tub', hsn_code: '3923', unit_name: 'PCS', quantity: 5, unit_price: 40, tax_rate: 12 }),
    line({ item_id: 5, item_name: 'Dal', hsn_code: '0713', unit_name: 'KG', quantity: 2, unit_price: 45, tax_rate: 0 }),
  ] }),
  // INV-6 Patil, inclusive and exclusive with 10% off: 2 × 59 = 118 (incl 18%) + 101 (excl 12%) = 219; discount 21.90; ratio 0.9;
  // all tax (18 + 12.12) × 0.9 = 27.108 → 27.11; tax on top 12.12 × 0.9 = 10.908 → 10.91; 219 − 21.90 + 10.91 = 208.01; round-off −0.01; bill 208.
  sale({ id: 6, invoice_number: 'INV-6', invoice_date: '2026-04-06', customer_id: 1, customer_name: 'Patil Traders', sales_value: 219, discount_amount: 21.9, tax_amount: 27.11, round_off: -0.01, bill_amount: 208, items: [
    line({ item_id: 1, item_name: 'Adapter', hsn_code: '8504', unit_name: 'PCS', quantity: 2, unit_price: 59, tax_rate: 18, is_tax_inclusive: true }),
    line({ item_id: 2, item_name: 'Tub', hsn_code: '3923', unit_name: 'PCS', quantity: 1, unit_price: 101, tax_rate: 12 }),
  ] }),
  // Out of the month and a draft: left out everywhere.
  sale({ id: 7, invoice_number: 'INV-0', invoice_date: '2026-03-31', customer_id: 1, sales_value: 100, tax_amount: 18, bill_amount: 118, items: [line({ item_id: 1, hsn_code: '8504', unit_name: 'PCS', quantity: 1, unit_price: 100, tax_rate: 18 })] }),
  sale({ id: 8, invoice_number: null, status: 'draft', invoice_date: '2026-04-07', customer_id: 1, sales_value: 100, tax_amount: 18, bill_amount: 118, items: [line({ item_id: 1, hsn_code: '8504', unit_name: 'PCS', quantity: 1, unit_price: 100, tax_rate: 18 })] }),
];
const CREDIT_NOTES: JsonObject[] = [
  // CN-1 against INV-1 for 313.20: INV-1 is 504 at 12% and 1,062 at 18%; 313.20 shares 100.80 and 212.40;
  // 100.80/1.12 = 90 (tax 10.80), 212.40/1.18 = 180 (tax 32.40).
  { id: 1, credit_note_number: 'CN-1', date: '2026-04-08', customer_id: 1, customer_name: 'Patil Traders', sales_invoice_id: 1, amount: 313.2, status: 'open' },
  // CN-2 against INV-5 for 31.40: 90 nil and 224 at 12% share 9 and 22.40; 22.40/1.12 = 20 (IGST 2.40).
  { id: 2, credit_note_number: 'CN-2', date: '2026-04-09', customer_id: 3, customer_name: 'Gowda', sales_invoice_id: 5, amount: 31.4, status: 'open' },
];
const bill = (f: JsonObject): JsonObject => ({ status: 'ACTIVE', fare: 0, round_off: 0, warehouse_id: 1, ...f });
const PURCHASES: JsonObject[] = [
  // From Gujarat: 10 × 80 = 800 + 18% IGST 144 = 944.
  bill({ id: 1, invoice_number: 'BILL-1', bill_date: '2026-04-05', invoice_date: '2026-04-05', vendor_id: 4, purchase_value: 800, tax_amount: 144, bill_amount: 944, items: [
    line({ item_id: 1, item_name: 'Adapter', hsn_code: '8504', unit_name: 'PCS', quantity: 10, unit_price: 80, tax_rate: 18 }),
  ] }),
  // From Pune: 4 boxes × 200 = 800 + 12% (CGST 48, SGST 48) = 896.
  bill({ id: 2, invoice_number: 'BILL-2', bill_date: '2026-04-06', invoice_date: '2026-04-06', vendor_id: 5, purchase_value: 800, tax_amount: 96, bill_amount: 896, items: [
    line({ item_id: 2, item_name: 'Tub', hsn_code: '3923', unit_name: 'BOX', quantity: 4, unit_price: 200, tax_rate: 12 }),
  ] }),
];
// DN-1 against BILL-1 for 94.40: 94.40/1.18 = 80, IGST 14.40 reversed.
const DEBIT_NOTES: JsonObject[] = [{ id: 1, debit_note_number: 'DN-1', date: '2026-04-10', vendor_id: 4, purchase_invoice_id: 1, amount: 94.4, status: 'open' }];
const INPUTS: GstInputs = { salesInvoices: SALES, creditNotes: CREDIT_NOTES, purchaseInvoices: PURCHASES, debitNotes: DEBIT_NOTES, parties: PARTIES, homeState: '27', gstin: '27AAACG1234F1Z5' };
const APRIL = ['2026-04-01', '2026-04-30'] as const;
const heads = (r: JsonObject): unknown[] => [r.taxable_value, r.igst, r.cgst, r.sgst];

describe('the GST split of an invoice', () => {
  it('shares the bill discount and the tax so that the lines add up to the bill', () => {
    // INV-6: discount 21.90 over 118 : 101 = 11.80 + 10.10; net 106.20 and 90.90. Tax on top = 208 + 0.01 − 197.10 = 10.91,
    // inclusive tax 27.11 − 10.91 = 16.20; taxable 106.20 − 16.20 = 90 and 90.90. CGST 10.91/2 → 5.46 (odd paisa), SGST 5.45.
    const g = gstDocument(SALES[5], '27', '27');
    assert.deepEqual(g.lines.map((l) => [l.gross, l.discount, l.taxable, l.tax, l.cgst, l.sgst, l.igst]), [
      [11800, 1180, 9000, 1620, 810, 810, 0],
      [10100, 1010, 9090, 1091, 546, 545, 0],
    ]);
    assert.deepEqual([g.taxable, g.cgst, g.sgst, g.round_off, g.total], [18090, 1356, 1355, -1, 20800]);
    // INV-2 to Karnataka: IGST only; 301.27 + 54.23 + 0.50 = 356.
    const inter = gstDocument(SALES[1], '27', '29');
    assert.deepEqual([inter.inter, inter.taxable, inter.igst, inter.cgst, inter.round_off, inter.total], [true, 30127, 5423, 0, 50, 35600]);
  });
});

const model = (doc: JsonObject, place: string): TaxInvoiceModel => ({
  title: 'Tax Invoice', copy: 'Original for Recipient', numberLabel: 'Invoice No', number: String(doc.invoice_number), date: String(doc.invoice_date), gst: gstDocument(doc, '27', place),
  supplier: { name: 'Shree Ganesh Traders', address: ['Laxmi Road', 'Pune - 411030'], gstin: '27AAACG1234F1Z5', state: '27' },
  recipient: { name: String(doc.customer_name ?? 'Walk-in Customer'), address: [], gstin: null, state: place },
});

describe('the tax invoice print', () => {
  it('prints a summary that adds down to the grand total, to the paisa', () => {
    // INV-6: 219.00 − 21.90 − 16.20 = 180.90; + 13.56 + 13.55 − 0.01 = 208.00.
    const rows = summaryRows(model(SALES[5], '27').gst);
    assert.deepEqual(rows, [
      ['Amount', 21900], ['Less: Bill Discount', -2190], ['Less: GST included in rates', -1620], ['Taxable Value', 18090],
      ['Add: CGST', 1356], ['Add: SGST', 1355], ['Round Off', -1], ['Grand Total', 20800],
    ]);
    // Each step adds down: the amounts above the taxable value make it, the rest make the total.
    assert.equal(rows.slice(0, 3).reduce((s, [, p]) => s + p, 0), 18090);
    assert.equal(rows.slice(3, -1).reduce((s, [, p]) => s + p, 0), 20800);
    // INV-3 walk-in with a fare: 210 − 10 = 200 + 5 + 5 + 20 = 230.
    assert.deepEqual(summaryRows(model(SALES[2], '27').gst), [['Amount', 21000], ['Less: GST included in rates', -1000], ['Taxable Value', 20000], ['Add: CGST', 500], ['Add: SGST', 500], ['Add: Fare', 2000], ['Grand Total', 23000]]);
  });

  it('adds the receipt down to its total, on paper and on the roll', () => {
    // INV-6: 219.00 − 21.90 + 10.91 (tax on top) − 0.01 = 208.00; the GST inside is 27.11.
    // POS-1: 210.00 + 20.00 fare = 230.00 (its tax was in the rate).
    const cases: Array<[JsonObject, Array<[string, string]>]> = [
      [SALES[5], [['Sub Total', '219.00'], ['Discount', '-21.90'], ['Tax', '10.91'], ['Round Off', '-0.01'], ['TOTAL', '208.00'], ['GST in this bill', '27.11']]],
      [SALES[2], [['Sub Total', '210.00'], ['Delivery', '20.00'], ['TOTAL', '230.00'], ['GST in this bill', '10.00']]],
    ];
    for (const [doc, lines] of cases) {
      const found = escPosLines(receiptEscPos(doc, 'Shop', 48)).map((l) => /^(\S.*?)\s+(-?\d+\.\d\d)$/.exec(l)).filter((m) => m && lines.some(([label]) => label === m[1])).map((m) => [m![1], m![2]]);
      assert.deepEqual(found, lines);
      const html = documentHtml(doc, 'Shop', 'Sales Receipt', 'Thermal');
      for (const [, amount] of lines) assert.ok(html.includes(amount), amount);
    }
  });

  it('names the tax heads, the place of supply, HSN, an unregistered recipient and the amount in words', () => {
    const intra = taxInvoiceHtml(model(SALES[5], '27'), 'A4');
    for (const text of ['Original for Recipient', '06/04/2026', '27-Maharashtra', '27AAACG1234F1Z5', 'Unregistered', '8504', 'CGST', 'SGST', '2 PCS', 'Rupees Two Hundred Eight Only', '-21.90', '208.00']) {
      assert.ok(intra.includes(text), text);
    }
    assert.ok(!intra.includes('IGST'));
    const inter = taxInvoiceHtml(model(SALES[1], '29'), 'A5');
    for (const text of ['29-Karnataka', 'IGST', '18%', '54.23', '0.50', 'Rupees Three Hundred Fifty-Six Only']) assert.ok(inter.includes(text), text);
    assert.ok(!inter.includes('CGST'));
    const pdf = taxInvoiceLines(model(SALES[1], '29')).join('\n');
    assert.match(pdf, /IGST/);
    assert.match(pdf, /Grand Total\s+356\.00/);
    assert.ok(taxInvoiceLines(model(SALES[5], '27')).every((l) => l.length <= 92));
  });
});

describe('GST returns from the fixture', () => {
  it('sorts GSTR-1 into sections, each with its total, and nets credit notes', () => {
    const r = gstr1(INPUTS, ...APRIL);
    const view = r.rows.map((x) => [x.section, x.number, x.place_of_supply, x.rate, x.taxable_value, x.igst, x.cgst, x.sgst, x.invoice_value]);
    assert.deepEqual(view, [
      ['B2B', 'INV-1', '27-Maharashtra', 12, 450, 0, 27, 27, 1566],
      ['B2B', 'INV-1', '27-Maharashtra', 18, 900, 0, 81, 81, null],
      ['B2B', 'INV-2', '29-Karnataka', 18, 301.27, 54.23, 0, 0, 356],
      ['B2B', 'INV-6', '27-Maharashtra', 12, 90.9, 0, 5.46, 5.45, 208],
      ['B2B', 'INV-6', '27-Maharashtra', 18, 90, 0, 8.1, 8.1, null],
      // 450 + 900 + 301.27 + 90.90 + 90 = 1,832.17; CGST 27 + 81 + 5.46 + 8.10 = 121.56; SGST 121.55; value 1,566 + 356 + 208 = 2,130.
      ['B2B Total', '3 invoices', null, null, 1832.17, 54.23, 121.56, 121.55, 2130],
      ['B2CL', 'INV-4', '29-Karnataka', 18, 100000, 18000, 0, 0, 118000],
      ['B2CL Total', '1 invoices', null, null, 100000, 18000, 0, 0, 118000],
      // POS-1: 200 at 5%. INV-5's 200 at 12% less CN-2's 20 = 180, IGST 24 − 2.40 = 21.60.
      ['B2CS', null, '27-Maharashtra', 5, 200, 0, 5, 5, null],
      ['B2CS', null, '29-Karnataka', 12, 180, 21.6, 0, 0, null],
      ['B2CS Total', '2 rows', null, null, 380, 21.6, 5, 5, null],
      // INV-5's 90 nil-rated less CN-2's 9.
      ['NIL', null, null, 0, 81, 0, 0, 0, null],
      ['NIL Total', '1 rows', null, null, 81, 0, 0, 0, null],
      ['CDNR', 'CN-1', '27-Maharashtra', 12, 90, 0, 5.4, 5.4, 313.2],
      ['CDNR', 'CN-1', '27-Maharashtra', 18, 180, 0, 16.2, 16.2, null],
      ['CDNR Total', '1 notes', null, null, 270, 0, 21.6, 21.6, 313.2],
      // HSN: per code, unit and rate (see the HSN summary test for the working).
      ['HSN', '0713', null, 0, 90, 0, 0, 0, 90],
      ['HSN', '1006', null, 5, 200, 0, 5, 5, 210],
      ['HSN', '3923', null, 12, 450, 0, 27, 27, 504],
      ['HSN', '3923', null, 12, 290.9, 24, 5.46, 5.45, 325.81],
      ['HSN', '8471', null, 18, 100000, 18000, 0, 0, 118000],
      ['HSN', '8504', null, 18, 1291.27, 54.23, 89.1, 89.1, 1523.7],
      ['HSN Total', '6 rows', null, null, 102322.17, 18078.23, 126.56, 126.55, 120653.51],
    ]);
    // HSN value: 90 + 210 + 504 + 325.81 + 1,18,000 + 1,523.70 = 1,20,653.51.
    // Net: 1,832.17 + 1,00,000 + 380 + 81 − 270 = 1,02,023.17; IGST 54.23 + 18,000 + 21.60; CGST 121.56 + 5 − 21.60; SGST 121.55 + 5 − 21.60.
    assert.deepEqual(heads(r.totals), [102023.17, 18075.83, 104.96, 104.95]);
    const portal = r.portal as { fp: string; b2b: Array<{ ctin: string; inv: JsonObject[] }>; b2cs: JsonObject[]; cdnr: JsonObject[]; hsn: { data: JsonObject[] } };
    assert.equal(portal.fp, '042026');
    assert.deepEqual(portal.b2b.map((p) => [p.ctin, p.inv.map((i) => [i.inum, i.idt, i.val, i.pos])]), [
      ['27AAACP1234A1Z5', [['INV-1', '02-04-2026', 1566, '27'], ['INV-6', '06-04-2026', 208, '27']]],
      ['29AAACR5678B1Z3', [['INV-2', '03-04-2026', 356, '29']]],
    ]);
    assert.deepEqual(portal.b2b[0].inv[1].itms, [
      { num: 1, itm_det: { rt: 12, txval: 90.9, iamt: 0, camt: 5.46, samt: 5.45, csamt: 0 } },
      { num: 2, itm_det: { rt: 18, txval: 90, iamt: 0, camt: 8.1, samt: 8.1, csamt: 0 } },
    ]);
    assert.deepEqual(portal.b2cs.map((b) => [b.sply_ty, b.pos, b.rt, b.txval]), [['INTRA', '27', 5, 200], ['INTER', '29', 12, 180]]);
    assert.equal(portal.hsn.data[5].uqc, 'PCS');
  });

  it('sums the HSN summary per code, unit and rate', () => {
    // 8504 PCS 18%: INV-1 10 (900; 81 + 81), INV-2 3 (301.27; IGST 54.23), INV-6 2 (90; 8.10 + 8.10) → 15, 1,291.27, total 1,523.70.
    // 3923 PCS 12%: INV-5 5 (200; IGST 24), INV-6 1 (90.90; 5.46 + 5.45) → 6, 290.90, total 325.81. 3923 in boxes stays apart.
    const r = hsnSummary(INPUTS, ...APRIL);
    assert.deepEqual(r.rows.map((x) => [x.hsn, x.uqc, x.rate, x.quantity, x.taxable_value, x.total_value]), [
      ['0713', 'KGS-KILOGRAMS', 0, 2, 90, 90],
      ['1006', 'KGS-KILOGRAMS', 5, 1, 200, 210],
      ['3923', 'BOX-BOX', 12, 2, 450, 504],
      ['3923', 'PCS-PIECES', 12, 6, 290.9, 325.81],
      ['8471', 'PCS-PIECES', 18, 1, 100000, 118000],
      ['8504', 'PCS-PIECES', 18, 15, 1291.27, 1523.7],
    ]);
    // 90 + 200 + 450 + 290.90 + 1,00,000 + 1,291.27 = 1,02,322.17 = every April sale's taxable value.
    assert.deepEqual(heads(r.totals), [102322.17, 18078.23, 126.56, 126.55]);
  });

  it('works out GSTR-3B with credit notes, ITC and the set-off by head', () => {
    const r = gstr3b(INPUTS, ...APRIL);
    const by = (label: string): unknown[] => heads(r.rows.find((x) => x.table === label || x.description === label)!);
    // Taxed sales 1,832.17 + 1,00,000 + 200 + 200 = 1,02,232.17, less credit notes 270 + 20 = 1,01,942.17.
    assert.deepEqual(by('3.1(a)'), [101942.17, 18075.83, 104.96, 104.95]);
    assert.deepEqual(by('3.1(b)'), [0, 0, 0, 0]);
    assert.deepEqual(by('3.1(c)'), [81, 0, 0, 0]);
    // ITC: BILL-1 IGST 144, BILL-2 CGST 48 + SGST 48; DN-1 reverses IGST 14.40.
    assert.deepEqual(by('4(A)(5)'), [null, 144, 48, 48]);
    assert.deepEqual(by('4(B)(2)'), [null, 14.4, 0, 0]);
    assert.deepEqual(by('4(C)'), [null, 129.6, 48, 48]);
    // IGST credit 129.60 against IGST 18,075.83; CGST 48 against 104.96; SGST 48 against 104.95.
    assert.deepEqual(by('Paid through ITC'), [null, 129.6, 48, 48]);
    assert.deepEqual(heads(r.totals), [null, 17946.23, 56.96, 56.95]);
  });
});

describe('stock valuation and profit and loss', () => {
  const items = new Map<number, JsonObject>([
    [1, { id: 1, name: 'Adapter', sku: 'A1', purchase_price: 75, tax_rate: 18 }],
    [2, { id: 2, name: 'Bulb', sku: 'B1', purchase_price: 11.8, tax_rate: 18, is_tax_inclusive: true }],
    [3, { id: 3, name: 'Cable', sku: 'C1', purchase_price: 5, tax_rate: 18 }],
  ]);
  const p = (id: number, day: string, qty: number, price: number): JsonObject =>
    bill({ id, bill_date: day, purchase_value: qty * price, tax_amount: 0, bill_amount: qty * price, items: [line({ item_id: 1, quantity: qty, unit_price: price, tax_rate: 0 })] });
  const s = (id: number, day: string, qty: number): JsonObject =>
    sale({ id, invoice_date: day, sales_value: qty * 100, tax_amount: 0, bill_amount: qty * 100, items: [line({ item_id: 1, quantity: qty, unit_price: 100, tax_rate: 0 })] });
  const inputs = {
    stock: [{ warehouse_id: 1, item_id: 1, current_stock: 20 }, { warehouse_id: 1, item_id: 2, current_stock: 5 }, { warehouse_id: 2, item_id: 3, current_stock: 0 }],
    items, warehouses: new Map([[1, { name: 'Main' }], [2, { name: 'Annex' }]]),
    purchaseInvoices: [p(1, '2026-03-10', 10, 70), p(2, '2026-04-05', 10, 80), p(3, '2026-05-03', 5, 90)],
    salesInvoices: [s(1, '2026-04-10', 12), s(2, '2026-05-02', 3)],
    homeState: '27',
  };

  it('values stock at weighted-average cost per item and warehouse', () => {
    const r = stockValuation(inputs, ...APRIL);
    // Adapter: closing 20 − 5 bought after + 3 sold after = 18; opening 18 − 10 + 12 = 20 at March's 70 = 1,400;
    // average (1,400 + 800) / (20 + 10) = 73.33…; closing 18 × 2,200 / 30 = 1,320; cost of goods sold 1,400 + 800 − 1,320 = 880 (12 × 73.33…).
    // Bulb: no bills, its own price 11.80 less 18% = 10; 5 at 10 = 50 both ends. Cable: nothing held, nothing moved, left out.
    assert.deepEqual(r.rows.map((x) => [x.item_name, x.opening_qty, x.opening_value, x.purchased_qty, x.purchase_value, x.sold_qty, x.closing_qty, x.average_cost, x.closing_value]), [
      ['Adapter', 20, 1400, 10, 800, 12, 18, 73.33, 1320],
      ['Bulb', 5, 50, 0, 0, 0, 5, 10, 50],
    ]);
    assert.deepEqual(r.totals, { warehouse_name: 'Total', opening_value: 1450, purchase_value: 800, closing_value: 1370, cost_of_goods_sold: 880 });
    assert.match(String(r.extra?.valuation_method), /Weighted average cost per item and warehouse/);
  });

  it('takes the cost of goods sold through opening and closing stock', () => {
    const stock = stockValuation(inputs, ...APRIL);
    const r = profitAndLoss({ salesInvoices: SALES, purchaseInvoices: PURCHASES, creditNotes: CREDIT_NOTES, debitNotes: DEBIT_NOTES, expenses: [{ date: '2026-04-15', amount: 2500 }, { date: '2026-03-15', amount: 700 }] }, stock, '27', ...APRIL);
    // Sales 1,350 + 301.27 + 200 + 1,00,000 + 290 + 180.90 = 1,02,322.17; credit notes 270 + 29 = 299.
    // Cost: 1,450 + (800 + 800) − 80 − 1,370 = 1,600. Gross 1,02,023.17 − 1,600 = 1,00,423.17; net after 2,500 of expenses 97,923.17.
    assert.deepEqual(r.rows.map((x) => [x.head, x.amount]), [
      ['Sales', 102322.17], ['Less: Credit Notes', -299], ['Net Sales', 102023.17],
      ['Opening Stock', 1450], ['Add: Purchases', 1600], ['Less: Debit Notes', -80], ['Less: Closing Stock', -1370],
      ['Cost of Goods Sold', 1600], ['Gross Profit', 100423.17], ['Expenses', 2500], ['Net Profit', 97923.17],
    ]);
  });
});
