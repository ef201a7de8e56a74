import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import type { JsonObject } from '../src/http/context.js';
import type { RunningService } from '../src/app.js';
import { Client, startTestService } from './helpers.js';
import { partyLedger, profitAndLoss, salesSummaryByDay, stockLedger } from '../src/reports/builders.js';
import { gstr1 } from '../src/reports/gst-returns.js';

// A small shop in Maharashtra (state 27) in April 2026. Every expected figure below is worked by hand.
const inv = (f: JsonObject): JsonObject => ({ status: 'ACTIVE', customer_id: null, customer_name: null, receipt_amount: 0, ...f });
const SALES: JsonObject[] = [
  inv({ invoice_date: '2026-03-31', invoice_number: 'INV-0', customer_id: 1, customer_name: 'Patil Traders', sales_value: 200, tax_amount: 36, bill_amount: 236 }),
  inv({ invoice_date: '2026-04-01', invoice_number: 'INV-1', customer_id: 1, customer_name: 'Patil Traders', sales_value: 1000, tax_amount: 180, bill_amount: 1180 }),
  inv({ invoice_date: '2026-04-01', invoice_number: 'POS-1', sales_value: 500, tax_amount: 25, bill_amount: 525, receipt_amount: 525 }),
  inv({ invoice_date: '2026-04-02', invoice_number: 'INV-2', customer_id: 2, customer_name: 'Rao Stores', sales_value: 120000, tax_amount: 21600, bill_amount: 141600 }),
  inv({ invoice_date: '2026-04-02', invoice_number: 'INV-3', customer_id: 3, customer_name: 'Gowda', sales_value: 10000, tax_amount: 1800, bill_amount: 11800, receipt_amount: 11800 }),
  inv({ invoice_date: '2026-04-03', invoice_number: null, customer_id: 1, status: 'draft', sales_value: 999, tax_amount: 0, bill_amount: 999 }),
];
const PARTIES = new Map<number, JsonObject>([
  [1, { id: 1, name: 'Patil Traders', gstin: '27AAACP1234A1Z5', state_code: '27', opening_balance: 100 }],
  [2, { id: 2, name: 'Rao Stores', gstin: null, state_code: '29' }],
  [3, { id: 3, name: 'Gowda', gstin: null, state_code: '29' }],
]);
const DOCS = {
  salesInvoices: SALES,
  purchaseInvoices: [{ status: 'ACTIVE', invoice_date: '2026-04-02', invoice_number: 'BILL-1', bill_number: 'SUP-77', vendor_id: 4, purchase_value: 50000, tax_amount: 9000, bill_amount: 59000, receipt_amount: 0 }],
  receipts: [{ receipt_date: '2026-04-05', receipt_number: 'RC-1', customer_id: 1, amount: 500 }],
  billPayments: [] as JsonObject[],
  creditNotes: [{ date: '2026-04-06', credit_note_number: 'CN-1', customer_id: 1, amount: 116, status: 'open' }],
  debitNotes: [{ date: '2026-04-03', debit_note_number: 'DN-1', vendor_id: 4, amount: 1000 }],
  expenses: [{ expense_date: '2026-04-04', amount: 2500 }, { expense_date: '2026-03-15', amount: 700 }],
};
const APRIL = ['2026-04-01', '2026-04-30'] as const;

describe('reports from a small fixture', () => {
  it('sums the sales by day, leaving drafts and other days out', () => {
    const r = salesSummaryByDay(SALES, ...APRIL);
    assert.deepEqual(r.rows, [
      { date: '2026-04-01', invoices: 2, taxable_value: 1500, tax_amount: 205, bill_amount: 1705 },
      { date: '2026-04-02', invoices: 2, taxable_value: 130000, tax_amount: 23400, bill_amount: 153400 },
    ]);
    assert.deepEqual(r.totals, { invoices: 4, taxable_value: 131500, tax_amount: 23605, bill_amount: 155105 });
  });

  it('keeps a party ledger with its opening balance and a running balance', () => {
    const r = partyLedger(PARTIES.get(1)!, DOCS, ...APRIL);
    // Opening: own opening balance 100 + INV-0 of 31 March 236 = 336 Dr.
    assert.equal(r.extra?.opening_balance, 336);
    assert.deepEqual(r.rows, [
      { date: '2026-04-01', type: 'Sales Invoice', number: 'INV-1', debit: 1180, credit: 0, balance: 1516 },
      { date: '2026-04-05', type: 'Receipt', number: 'RC-1', debit: 0, credit: 500, balance: 1016 },
      { date: '2026-04-06', type: 'Credit Note', number: 'CN-1', debit: 0, credit: 116, balance: 900 },
    ]);
    assert.deepEqual(r.totals, { debit: 1180, credit: 616, balance: 900 });
    assert.equal(r.extra?.closing_balance, 900);
    // A vendor: the bill is a credit (we owe), the debit note a debit.
    const vendor = partyLedger({ id: 4, name: 'Supplier' }, DOCS, ...APRIL);
    assert.deepEqual(vendor.rows.map((e) => [e.type, e.debit, e.credit, e.balance]), [['Purchase Bill', 0, 59000, -59000], ['Debit Note', 1000, 0, -58000]]);
  });

  it('starts a supplier\'s ledger from an opening balance in credit and runs through bills, notes and payments', () => {
    const docs = { ...DOCS, billPayments: [{ payment_date: '2026-04-04', payment_number: 'PAY-1', vendor_id: 4, amount: 9000, status: 'ACTIVE' }] };
    const r = partyLedger({ id: 4, name: 'Supplier', opening_balance: 250, opening_balance_type: 'Cr' }, docs, ...APRIL);
    // 250 Cr = -250; bill 59,000 Cr: -59,250; debit note 1,000 Dr: -58,250; payment 9,000 Dr: -49,250.
    assert.equal(r.extra?.opening_balance, -250);
    assert.deepEqual(r.rows.map((e) => [e.type, e.number, e.balance]), [['Purchase Bill', 'SUP-77', -59250], ['Debit Note', 'DN-1', -58250], ['Payment', 'PAY-1', -49250]]);
    assert.deepEqual(r.totals, { debit: 10000, credit: 59000, balance: -49250 });
  });

  it('works out profit and loss', () => {
    // Invoices kept without lines count at their taxable value (bill less tax); the credit note without an
    // invoice behind it is a value without tax. No stock held: the cost of goods sold is the net purchases.
    const r = profitAndLoss(DOCS, { opening: 0, closing: 0 }, '27', ...APRIL);
    assert.deepEqual(r.rows.map((x) => [x.head, x.amount]), [
      ['Sales', 131500], ['Less: Credit Notes', -116], ['Net Sales', 131384],
      ['Opening Stock', 0], ['Add: Purchases', 50000], ['Less: Debit Notes', -1000], ['Less: Closing Stock', -0],
      ['Cost of Goods Sold', 49000], ['Gross Profit', 82384], ['Expenses', 2500], ['Net Profit', 79884],
    ]);
  });

  it('sorts the sales into the GSTR-1 sections with the tax split by place of supply', () => {
    const r = gstr1({ salesInvoices: SALES, creditNotes: DOCS.creditNotes, purchaseInvoices: [], debitNotes: [], parties: PARTIES, homeState: '27' }, ...APRIL);
    const sections = new Set(['B2B', 'B2CL', 'B2CS']);
    // Rates follow from the totals: 180 on 1,000 is 18%, 25 on 500 is 5%.
    assert.deepEqual(r.rows.filter((x) => sections.has(String(x.section))).map((x) => [x.section, x.number, x.place_of_supply, x.rate, x.taxable_value, x.igst, x.cgst, x.sgst, x.invoice_value]), [
      ['B2B', 'INV-1', '27-Maharashtra', 18, 1000, 0, 90, 90, 1180],
      ['B2CL', 'INV-2', '29-Karnataka', 18, 120000, 21600, 0, 0, 141600],
      ['B2CS', null, '27-Maharashtra', 5, 500, 0, 12.5, 12.5, null],
      ['B2CS', null, '29-Karnataka', 18, 10000, 1800, 0, 0, null],
    ]);
    // Net of the credit note to Patil (CDNR, 116 without tax): 1,31,500 − 116.
    assert.deepEqual([r.totals.taxable_value, r.totals.igst, r.totals.cgst, r.totals.sgst], [131384, 23400, 102.5, 102.5]);
    assert.deepEqual((r.extra?.sections as JsonObject[]).filter((x) => x.rows).map((s) => [s.section, s.rows, s.invoice_value]), [['B2B', 1, 1180], ['B2CL', 1, 141600], ['B2CS', 2, null], ['CDNR', 1, 116], ['HSN', 2, 155105]]);
  });

  it('names the items and warehouses of the stock ledger', () => {
    const r = stockLedger(
      [{ warehouse_id: 1, item_id: 2, current_stock: 5, threshold_qty: null }, { warehouse_id: 1, item_id: 1, current_stock: 3, threshold_qty: 2 }, { warehouse_id: 2, item_id: 1, current_stock: -1, threshold_qty: null }],
      new Map([[1, { name: 'Cable', sku: 'C1' }], [2, { name: 'Adapter', sku: 'A1' }]]),
      new Map([[1, { name: 'Main Store' }], [2, { name: 'Annex' }]]),
    );
    assert.deepEqual(r.rows.map((x) => [x.warehouse_name, x.item_name, x.sku, x.current_stock]), [['Annex', 'Cable', 'C1', -1], ['Main Store', 'Adapter', 'A1', 5], ['Main Store', 'Cable', 'C1', 3]]);
    assert.deepEqual(r.totals, { current_stock: 7 });
  });
});

describe('report endpoints', () => {
  let service: RunningService;
  let api: Client;
  before(async () => {
    service = await startTestService();
    api = new Client(service.apiUrl);
    await api.login('owner@merova.test');
  });
  after(() => service.close());

  it('answer report rows with their totals, not the invoice list', async () => {
    const summary = (await api.get('reports/sales-summary/rows?per_page=1000')).body.data;
    assert.ok(summary.data.length > 1);
    assert.ok('invoices' in summary.data[0] && !('number' in summary.data[0]), 'one row per day');
    const invoiceCount = (await api.get('sales/invoices?per_page=1')).body.data.total;
    assert.equal(summary.totals.invoices, invoiceCount);

    const party = (await api.get('sales/invoices?per_page=50')).body.data.data.find((i: JsonObject) => i.customer_id !== null).customer_id;
    const ledger = (await api.get(`reports/party-ledger/${party}?per_page=1000`)).body.data;
    const last = ledger.data[ledger.data.length - 1];
    assert.equal(ledger.closing_balance, last.balance);
    assert.equal((await api.get(`reports/party-ledger?party_id=${party}&per_page=1000`)).body.data.closing_balance, ledger.closing_balance);
    assert.equal((await api.get('reports/party-ledger/999999')).status, 404);

    const gst = (await api.get('reports/gst/gstr1?per_page=1000')).body.data;
    assert.deepEqual(gst.sections.map((x: JsonObject) => x.section), ['B2B', 'B2CL', 'B2CS', 'EXP', 'NIL', 'CDNR', 'HSN']);
    const stock = (await api.get('reports/stock-ledger')).body.data;
    assert.ok(stock.data[0].item_name && stock.data[0].warehouse_name);
    const pl = (await api.get('reports/profit-loss')).body.data;
    assert.equal(pl.data[pl.data.length - 1].head, 'Net Profit');
    const csvFile = (await api.get('reports/profit-loss/export')).body.toString();
    assert.match(csvFile, /^Head,Amount\r\nSales,/);
  });

  it('prints a seeded invoice as a tax invoice whose figures add up, as HTML and as PDF', async () => {
    const list = (await api.get('sales/invoices?per_page=200')).body.data.data as JsonObject[];
    const parties = new Map(((await api.get('master/parties?per_page=500')).body.data.data as JsonObject[]).map((p) => [p.id, p]));
    const intra = list.find((i) => i.customer_id && (parties.get(i.customer_id) as JsonObject | undefined)?.state_code === '27')!;
    const inter = list.find((i) => i.customer_id && /^\d\d$/.test(String((parties.get(i.customer_id) as JsonObject | undefined)?.state_code)) && (parties.get(i.customer_id) as JsonObject).state_code !== '27')!;
    for (const [inv, heads, absent] of [[intra, /CGST[\s\S]*SGST/, 'IGST'], [inter, /IGST/, 'CGST']] as const) {
      const html = (await api.get(`sales/invoices/${inv.id}/print?size=A4`)).body.data.html as string;
      assert.match(html, heads);
      assert.ok(!html.includes(absent), absent);
      assert.match(html, /Original for Recipient/);
      assert.match(html, /Rupees [A-Za-z -]+ Only/);
      // The summary adds down to the grand total: amount − discount − GST included = taxable; taxable + taxes + fare + round-off = total.
      const sum = [...html.matchAll(/<tr(?: class="grand")?><td>([^<]+)<\/td><td class="r">(-?[\d,]+\.\d\d)<\/td><\/tr>/g)].map((m) => [m[1], Math.round(Number(m[2].replace(/,/g, '')) * 100)] as const);
      const at = sum.findIndex(([label]) => label === 'Taxable Value');
      assert.equal(sum.slice(0, at).reduce((s, [, p]) => s + p, 0), sum[at][1]);
      assert.equal(sum.slice(at, -1).reduce((s, [, p]) => s + p, 0), sum[sum.length - 1][1]);
      assert.equal(sum[sum.length - 1][1], Math.round(Number(inv.bill_amount) * 100));
      const pdf = (await api.get(`sales/invoices/${inv.id}/print-pdf`)).body as Buffer;
      // Each template marks its GST copy, on the page and in the PDF; an unknown one is refused.
      for (const [slug, copy] of [['original', 'Original for Recipient'], ['duplicate', 'Duplicate for Transporter'], ['triplicate', 'Triplicate for Supplier']]) {
        assert.match((await api.get(`sales/invoices/${inv.id}/print?size=A5&slug=${slug}`)).body.data.html, new RegExp(copy));
        assert.match(((await api.get(`sales/invoices/${inv.id}/print-pdf?slug=${slug}`)).body as Buffer).toString('latin1'), new RegExp(copy));
      }
      assert.equal((await api.get(`sales/invoices/${inv.id}/print?size=A4&slug=quadruplicate`)).status, 422);
      assert.match(pdf.toString('latin1'), new RegExp(`Grand Total\\s+${String(Number(inv.bill_amount).toLocaleString('en-IN', { minimumFractionDigits: 2 })).replace(/\./g, '\\.')}`));
    }
  });

  it('prints a purchase bill with the supplier\'s GSTIN and the tax heads its state decides', async () => {
    const bills = (await api.get('purchase/invoices?per_page=100')).body.data.data as JsonObject[];
    const parties = new Map(((await api.get('master/parties?per_page=500')).body.data.data as JsonObject[]).map((p) => [p.id, p]));
    const vendorState = (b: JsonObject): string => String((parties.get(b.vendor_id) as JsonObject).state_code ?? '');
    for (const [bill, head, absent] of [[bills.find((b) => vendorState(b) === '27'), 'CGST', 'IGST'], [bills.find((b) => /^\d\d$/.test(vendorState(b)) && vendorState(b) !== '27'), 'IGST', 'CGST']] as const) {
      assert.ok(bill);
      const html = (await api.get(`purchase/invoices/${bill.id}/print?size=A4`)).body.data.html as string;
      assert.match(html, /<h1>Purchase Bill<\/h1>/);
      assert.ok(html.includes(String((parties.get(bill.vendor_id) as JsonObject).gstin)));
      assert.ok(html.includes(head) && !html.includes(absent), head);
      assert.ok(!html.includes('Original for Recipient'));
      const grand = /<tr class="grand"><td>Grand Total<\/td><td class="r">([\d,]+\.\d\d)</.exec(html)!;
      assert.equal(Math.round(Number(grand[1].replace(/,/g, '')) * 100), Math.round(Number(bill.bill_amount) * 100));
    }
  });

  it('answers GSTR-1 as the portal\'s JSON and the demo shop\'s profit and loss with its stock', async () => {
    const now = new Date().toISOString().slice(0, 7);
    const month = `date_from=${now}-01&date_to=${now}-31`;
    const file = await api.get(`reports/gst/gstr1/export?format=json&${month}`);
    assert.equal(file.headers.get('content-type'), 'application/json');
    const portal = file.body;
    assert.match(String(file.headers.get("content-disposition")), /gst-gstr1\.json/);
    assert.equal(portal.fp, `${now.slice(5, 7)}${now.slice(0, 4)}`);
    assert.ok(Array.isArray(portal.b2b) && Array.isArray(portal.b2cs) && Array.isArray(portal.hsn.data));
    const screen = (await api.get(`reports/gst/gstr1?per_page=1000&${month}`)).body.data;
    const b2bTotal = screen.data.find((r: JsonObject) => r.section === 'B2B Total');
    const portalB2b = portal.b2b.flatMap((p: { inv: Array<{ val: number }> }) => p.inv).reduce((s: number, i: { val: number }) => s + Math.round(i.val * 100), 0);
    assert.equal(Math.round(b2bTotal.invoice_value * 100), portalB2b);
    assert.equal((await api.get(`reports/gst/gstr3b?${month}`)).status, 200);
    const twoMonths = await api.get('reports/gst/gstr3b?date_from=2026-04-01&date_to=2026-05-31');
    assert.equal(twoMonths.status, 422);
    assert.match(twoMonths.body.message, /one month/);
    const pl = (await api.get(`reports/profit-loss?${month}`)).body.data;
    const amount = (head: string): number => pl.data.find((r: JsonObject) => r.head === head).amount;
    assert.match(pl.valuation_method, /Weighted average/);
    assert.ok(amount('Gross Profit') > 0 && amount('Gross Profit') < amount('Net Sales'), JSON.stringify(pl.data));
    const stock = (await api.get(`reports/stock-ledger?view=valuation&per_page=5&${month}`)).body.data;
    assert.equal(stock.totals.closing_value, -amount('Less: Closing Stock'));
    assert.equal(stock.totals.opening_value, amount('Opening Stock'));
  });
});
