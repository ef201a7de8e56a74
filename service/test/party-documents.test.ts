import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import type { RunningService } from '../src/app.js';
import { Client, startTestService } from './helpers.js';

describe('documents that belong to a party', () => {
  let service: RunningService;
  let api: Client;
  let customerId: number;
  let vendorId: number;

  before(async () => {
    service = await startTestService();
    api = new Client(service.apiUrl);
    await api.login('owner@merova.test');
    const options = (await api.get('sales/invoices/options')).body.data;
    customerId = options.customers[0].id;
    vendorId = (await api.get('purchase/invoices/options')).body.data.vendors[0].id;
  });
  after(() => service.close());

  // Receipts and bill payments are checked by their own handler, in the words of their form.
  const cases: Array<[string, string, Record<string, unknown>, string, string]> = [
    ['a receipt without a customer', 'sales/payment-receipts', { receipt_date: '2026-11-17', amount: 5000 }, 'customer_id', 'Customer is required.'],
    ['a receipt with an empty customer', 'sales/payment-receipts', { receipt_date: '2026-11-17', customer_id: null, amount: 5000 }, 'customer_id', 'Customer is required.'],
    ['a quotation for a party that is no customer record', 'sales/quotations', { quotation_date: '2026-11-17', customer_id: 999999 }, 'customer_id', 'The chosen customer does not exist.'],
    ['a sales order without a customer', 'sales/orders', { order_date: '2026-11-17' }, 'customer_id', 'Choose a customer.'],
    ['a sales return without a customer', 'sales/returns', { return_date: '2026-11-17' }, 'customer_id', 'Choose a customer.'],
    ['a bill payment without a vendor', 'purchase/bill-payments', { payment_date: '2026-11-17', amount: 800 }, 'vendor_id', 'Supplier is required.'],
    ['a purchase return without a vendor', 'purchase/returns', { return_date: '2026-11-17' }, 'vendor_id', 'Choose a vendor.'],
  ];
  for (const [name, resource, body, field, text] of cases) {
    it(`refuses ${name} with a field error and stores nothing`, async () => {
      const before = (await api.get(`${resource}?per_page=1`)).body.data.total;
      const answer = await api.call('POST', resource, { body });
      assert.equal(answer.status, 422);
      assert.deepEqual(answer.body.errors, { [field]: [text] });
      assert.equal(answer.body.message, text);
      assert.equal((await api.get(`${resource}?per_page=1`)).body.data.total, before);
    });
  }

  it('numbers a receipt with its customer and names the customer beside the reference', async () => {
    const saved = await api.call('POST', 'sales/payment-receipts', { body: { receipt_date: '2026-11-17', customer_id: customerId, amount: 5000 } });
    assert.equal(saved.status, 201);
    assert.match(saved.body.data.receipt_number, /^RCPT\/26-27\/\d{6}$/);
    assert.equal(typeof saved.body.data.customer_name, 'string');
    const payment = await api.call('POST', 'purchase/bill-payments', { body: { payment_date: '2026-11-17', vendor_id: vendorId, amount: 800 } });
    assert.equal(payment.status, 201);
    assert.match(payment.body.data.payment_number, /^PAY\//);
  });

  it('refuses an edit that takes the party away, and lets other edits through', async () => {
    const id = (await api.call('POST', 'sales/quotations', { body: { quotation_date: '2026-11-17', customer_id: customerId } })).body.data.id;
    const cleared = await api.call('PUT', `sales/quotations/${id}`, { body: { customer_id: null } });
    assert.equal(cleared.status, 422);
    assert.deepEqual(cleared.body.errors, { customer_id: ['Choose a customer.'] });
    const noted = await api.call('PUT', `sales/quotations/${id}`, { body: { narration: 'call back' } });
    assert.equal(noted.status, 200);
    assert.equal(noted.body.data.customer_id, customerId);
  });
});
