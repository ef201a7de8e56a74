import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import type { RunningService } from '../src/app.js';
import { Client, startTestService } from './helpers.js';
import { checkGstin } from '../src/parties/gstin.js';

// Check characters worked by hand: values 0-9 then A=10 … Z=35, weights 1,2,1,2… over the first
// 14 characters, each product's base-36 digits summed (70 → 1 + 34), check = (36 - sum % 36) % 36.
//   27AAPFU0939F1Z: 2+14+10+20+25+30+30+0+9+6+9+30+1+35 = 221, 221 % 36 = 5, 36-5 = 31 → V
//   07AABCS1429B1Z: 0+14+10+20+11+24+28+2+4+4+9+22+1+35 = 184, 184 % 36 = 4 → 32 → W
//   33AAGCT2025Q1Z: 3+6+10+20+16+24+29+4+0+4+5+(52 → 1+16)+1+35 = 174, 174 % 36 = 30 → 6
//   45AAPFU0939F1Z: as the first with 4+10 for 2+14: 219, 219 % 36 = 3 → 33 → X (right check, no such state)
describe('GSTIN check', () => {
  const cases: Array<[string, string, string | null]> = [
    ['27AAPFU0939F1ZV', 'valid', null],
    ['07AABCS1429B1ZW', 'valid', null],
    ['33AAGCT2025Q1Z6', 'valid', null],
    [' 27aapfu0939f1zv ', 'lower case and spaces forgiven', null],
    ['27AAPFU0939F1ZX', 'wrong check character', 'check character'],
    ['27AAPFU0939F1Z', 'too short', '15 characters'],
    ['27AAPF10939F1ZV', 'a digit where the PAN has a letter', 'format'],
    ['27AAPFU0939F1AV', 'no Z in the 14th place', 'format'],
    ['45AAPFU0939F1ZX', 'state code 45', 'state code 45'],
  ];
  for (const [typed, what, error] of cases) {
    it(`${typed.trim()}: ${what}`, () => {
      const r = checkGstin(typed);
      if (error === null) {
        assert.ok(r.ok, JSON.stringify(r));
        assert.equal(r.gstin, typed.trim().toUpperCase());
        assert.equal(r.stateCode, typed.trim().slice(0, 2));
        assert.equal(r.pan, typed.trim().toUpperCase().slice(2, 12));
      } else {
        assert.ok(!r.ok);
        assert.match(r.error, new RegExp(error));
      }
    });
  }
});

describe('parties, receipts, payments and the party ledger over HTTP', () => {
  let service: RunningService;
  let api: Client;
  let warehouse: number;
  let credit: number;
  let zeroTax: number;
  let item: { id: number; unit_id: number };

  before(async () => {
    service = await startTestService();
    api = new Client(service.apiUrl);
    await api.login('owner@merova.test');
    warehouse = (await api.get('master/warehouses')).body.data.data[0].id;
    credit = (await api.get('master/payment-methods?per_page=50')).body.data.data.find((m: { type: string }) => m.type === 'credit').id;
    zeroTax = (await api.get('master/taxes?per_page=50')).body.data.data.find((x: { rate: number }) => x.rate === 0).id;
    item = (await api.get('master/items?per_page=1')).body.data.data[0];
  });
  after(() => service.close());

  const post = (path: string, body: unknown) => api.call('POST', path, { body });
  const line = (quantity: number, unit_price: number) => ({ item_id: item.id, unit_id: item.unit_id, quantity, unit_price, tax_id: zeroTax });

  it('keeps a GST party whole and refuses a wrong one with 422', async () => {
    const made = await post('master/parties', { name: 'Sahyadri Suppliers', party_type: 'supplier', gstin: '27aapfu0939f1zv', opening_balance: 0 });
    assert.equal(made.status, 201);
    const p = made.body.data;
    assert.deepEqual([p.gstin, p.state_code, p.state, p.pan, p.is_vendor, p.is_customer, p.opening_balance_type], ['27AAPFU0939F1ZV', '27', 'Maharashtra', 'AAPFU0939F', true, false, 'Cr']);
    const suppliers = (await api.get('purchase/invoices/options')).body.data.suppliers;
    assert.ok(suppliers.some((s: { id: number }) => s.id === p.id), 'a new supplier is offered on the purchase bill');

    const refused: Array<[Record<string, unknown>, string]> = [
      [{ name: 'X', gstin: '27AAPFU0939F1ZX' }, 'gstin'],
      [{ name: 'X', gstin: '27AAPFU0939F1ZV', state_code: '29' }, 'state_code'],
      [{ name: 'X', gstin: '27AAPFU0939F1ZV', pan: 'AAAAA1111A' }, 'pan'],
      [{ name: 'X', state_code: '99' }, 'state_code'],
      [{ name: '' }, 'name'],
      [{ name: 'X', party_type: 'friend' }, 'party_type'],
      [{ name: 'X', opening_balance: -5 }, 'opening_balance'],
      [{ name: 'X', opening_balance_type: 'Both' }, 'opening_balance_type'],
      [{ name: 'X', credit_days: 1.5 }, 'credit_days'],
      [{ name: 'X', email: 'not-an-address' }, 'email'],
    ];
    for (const [body, field] of refused) {
      const a = await post('master/parties', body);
      assert.equal(a.status, 422, JSON.stringify(body));
      assert.ok(a.body.errors[field], `${field} of ${JSON.stringify(body)}: ${JSON.stringify(a.body.errors)}`);
    }
    // An update is checked whole; a seeded party with a GSTIN saves unchanged.
    assert.equal((await api.call('PUT', `master/parties/${p.id}`, { body: { state_code: '29' } })).status, 422);
    const seeded = (await api.get('master/parties?per_page=100')).body.data.data.find((x: { gstin: string | null }) => x.gstin);
    assert.equal((await api.call('PUT', `master/parties/${seeded.id}`, { body: { phone: seeded.phone } })).status, 200);
    // The older flag-only body still makes a supplier.
    assert.equal((await post('master/parties', { name: 'Quick Supplier', is_vendor: true, is_customer: false })).body.data.party_type, 'supplier');
  });

  it('allocates receipts against open invoices, oldest first, and keeps the ledger', async () => {
    const customer = (await post('master/parties', { name: 'Kiran Stores', party_type: 'customer', opening_balance: 1000, opening_balance_type: 'Dr' })).body.data;
    const sell = (day: string, quantity: number, price: number) =>
      post('sales/invoices', { customer_id: customer.id, warehouse_id: warehouse, invoice_date: day, payment_method_id: credit, items: [line(quantity, price)] });
    const a = (await sell('2026-12-03', 2, 400)).body.data; // 800, listed second though made first
    const b = (await sell('2026-12-01', 5, 300)).body.data; // 1500
    assert.deepEqual([a.bill_amount, a.receipt_amount, b.bill_amount], [800, 0, 1500]);
    const open = async () => (await api.get(`sales/payment-receipts/customers/${customer.id}/outstanding-invoices`)).body.data.map((r: { id: number; outstanding: number }) => [r.id, r.outstanding]);
    assert.deepEqual(await open(), [[b.id, 1500], [a.id, 800]]);

    const receipt = (body: Record<string, unknown>) => post('sales/payment-receipts', { customer_id: customer.id, receipt_date: '2026-12-05', payment_mode: 'cash', ...body });
    const r1 = await receipt({ amount: 2000, allocations: [{ invoice_id: b.id, amount: 1500 }, { invoice_id: a.id, amount: 500 }] });
    assert.equal(r1.status, 201);
    assert.deepEqual([r1.body.data.allocated_amount, r1.body.data.unallocated_amount], [2000, 0]);
    assert.deepEqual(await open(), [[a.id, 300]]);

    const refusals: Array<[Record<string, unknown>, string]> = [
      [{ customer_id: null, amount: 100 }, 'customer_id'],
      [{ amount: 0 }, 'amount'],
      [{ amount: 301, allocations: [{ invoice_id: a.id, amount: 300.01 }] }, 'allocations.0.amount'],
      [{ amount: 100, allocations: [{ invoice_id: a.id, amount: 200 }] }, 'allocations'],
      [{ amount: 100, allocations: [{ invoice_id: b.id, amount: 50 }] }, 'allocations.0.amount'],
      [{ amount: 100, payment_mode: 'cheque', cheque_date: '2026-12-05' }, 'cheque_number'],
      [{ amount: 100, payment_mode: 'barter' }, 'payment_mode'],
    ];
    for (const [body, field] of refusals) {
      const r = await receipt(body);
      assert.equal(r.status, 422, JSON.stringify(body));
      assert.ok(r.body.errors[field], `${field}: ${JSON.stringify(r.body.errors)}`);
    }
    assert.match((await receipt({ amount: 301, allocations: [{ invoice_id: a.id, amount: 300.01 }] })).body.message, /Rs 300\.01 is more than the Rs 300\.00 outstanding/);
    assert.deepEqual(await open(), [[a.id, 300]], 'a refused receipt changes nothing');

    const r2 = await receipt({ receipt_date: '2026-12-06', amount: 500, payment_mode: 'cheque', cheque_number: '004512', cheque_date: '2026-12-06', allocations: [{ invoice_id: a.id, amount: 300 }] });
    assert.equal(r2.status, 201);
    assert.deepEqual([r2.body.data.unallocated_amount, r2.body.data.is_cheque], [200, true]);
    assert.deepEqual(await open(), []);

    // Opening 1000 Dr; +1500 (1 Dec) = 2500; +800 (3 Dec) = 3300; -2000 (5 Dec) = 1300; -500 (6 Dec) = 800 Dr.
    const ledger = (await api.get(`reports/party-ledger/${customer.id}?date_from=2026-12-01&date_to=2026-12-31&per_page=100`)).body.data;
    assert.equal(ledger.opening_balance, 1000);
    assert.deepEqual(ledger.data.map((r: Record<string, unknown>) => [r.type, r.debit, r.credit, r.balance]), [
      ['Sales Invoice', 1500, 0, 2500], ['Sales Invoice', 800, 0, 3300], ['Receipt', 0, 2000, 1300], ['Receipt', 0, 500, 800],
    ]);
    assert.equal(ledger.closing_balance, 800);

    // Editing the first receipt down to 1000 on the older invoice frees 500 on each invoice; deleting the second frees its 300.
    const put = await api.call('PUT', `sales/payment-receipts/${r1.body.data.id}`, { body: { allocations: [{ invoice_id: b.id, amount: 1000 }] } });
    assert.equal(put.status, 200);
    assert.equal(put.body.data.receipt_number, r1.body.data.receipt_number);
    assert.deepEqual(await open(), [[b.id, 500], [a.id, 500]]);
    const editing = (await api.get(`sales/payment-receipts/customers/${customer.id}/outstanding-invoices?exclude_id=${r2.body.data.id}`)).body.data;
    assert.deepEqual(editing.map((r: { outstanding: number }) => r.outstanding), [500, 800], 'what the edited receipt holds counts as open');
    assert.equal((await api.call('DELETE', `sales/payment-receipts/${r2.body.data.id}`)).status, 200);
    assert.deepEqual(await open(), [[b.id, 500], [a.id, 800]]);
  });

  it('pays a supplier against a bill and keeps their ledger in credit', async () => {
    const supplier = (await post('master/parties', { name: 'Deccan Wholesale', party_type: 'supplier', gstin: '07AABCS1429B1ZW', opening_balance: 250 })).body.data;
    const bill = (await post('purchase/invoices', { vendor_id: supplier.id, warehouse_id: warehouse, invoice_date: '2026-12-02', payment_method_id: credit, items: [line(4, 250)] })).body.data;
    assert.equal(bill.bill_amount, 1000);
    const pay = await post('purchase/bill-payments', { vendor_id: supplier.id, payment_date: '2026-12-04', payment_mode: 'bank', amount: 600, allocations: [{ invoice_id: bill.id, amount: 600 }] });
    assert.equal(pay.status, 201);
    assert.match(pay.body.data.payment_number, /^PAY\//);
    const open = (await api.get(`purchase/bill-payments/vendors/${supplier.id}/outstanding-invoices`)).body.data;
    assert.deepEqual(open.map((r: { id: number; outstanding: number }) => [r.id, r.outstanding]), [[bill.id, 400]]);
    assert.equal((await post('purchase/bill-payments', { vendor_id: null, payment_date: '2026-12-04', amount: 5 })).status, 422);
    // Opening 250 Cr = -250; bill 1000 Cr = -1250; payment 600 Dr = -650 (we owe 650).
    const ledger = (await api.get(`reports/party-ledger/${supplier.id}?date_from=2026-12-01&date_to=2026-12-31`)).body.data;
    assert.equal(ledger.opening_balance, -250);
    assert.deepEqual(ledger.data.map((r: Record<string, unknown>) => [r.type, r.debit, r.credit, r.balance]), [['Purchase Bill', 0, 1000, -1250], ['Payment', 600, 0, -650]]);
  });
});
