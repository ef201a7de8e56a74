import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import type { RunningService } from '../src/app.js';
import { Client, startTestService } from './helpers.js';
import { escPosLines } from './escpos-lines.js';

describe('documents, POS drafts, printing and exports', () => {
  let service: RunningService;
  let api: Client;
  let options: any; // eslint-disable-line @typescript-eslint/no-explicit-any -- ad hoc answer

  const posBody = (qty = 1): Record<string, unknown> => {
    const item = options.items.find((i: { current_stock: number }) => i.current_stock >= 10);
    return {
      customer_id: null, customer_name: 'Asha', customer_phone: '9876500001', warehouse_id: options.warehouses[0].id,
      invoice_date: '2026-12-02', draft: false, payment_methods: [{ payment_method_id: options.pos_payment_default.id, amount: 5000 }],
      items: [{ item_id: item.id, unit_id: item.unit_id, quantity: qty, unit_price: 100, tax_id: item.tax_id, tax_rate: item.tax_rate }],
    };
  };

  before(async () => {
    service = await startTestService();
    api = new Client(service.apiUrl);
    await api.login('owner@merova.test');
    options = (await api.get('sales/pos-invoices/options')).body.data;
  });
  after(() => service.close());

  it('gives the POS what it starts from', async () => {
    assert.ok(options.items.length > 250);
    assert.equal(options.system_cash_payment_method.name, 'Cash');
    assert.equal(options.pos_payment_default.type, 'upi');
    assert.equal(options.primary_price_category.name, 'Retail');
    const item = options.items[0];
    assert.ok(item.units.some((u: { is_base: boolean }) => u.is_base));
    const found = await api.get(`master/items/lookup?code=${item.barcode}`);
    assert.equal(found.body.data.id, item.id);
    assert.equal((await api.get('master/items/lookup?code=nothing-here')).status, 404);
    const stock = await api.get(`master/inventory/warehouse-items/warehouses/${options.warehouses[0].id}`);
    assert.ok(stock.body.data.warehouse_items.some((w: { item_id: number; current_stock: number }) => w.item_id === item.id));
  });

  it('keeps an uninvoiced draft, lists it for Day Close, converts it once', async () => {
    const saved = await api.call('POST', 'sales/pos-invoices', { body: { ...posBody(), draft: true } });
    assert.equal(saved.status, 201);
    assert.equal(saved.body.data.invoice_id, null);
    const id = saved.body.data.id;
    const drafts = (await api.get('sales/pos-invoices/drafts')).body.data;
    const listed = drafts.data.find((d: { id: number }) => d.id === id);
    assert.equal(listed.customer_name, 'Asha');
    assert.equal(listed.items_count, 1);
    assert.ok(listed.bill_amount > 0);

    const edit = (await api.get(`sales/pos-invoices/${id}/draft`)).body.data;
    const changed = { ...edit.pos_draft_data.invoice, customer_name: 'Asha K' };
    assert.equal((await api.call('PUT', `sales/pos-invoices/${id}/draft`, { body: changed })).body.data.customer_name, 'Asha K');

    const converted = await api.call('POST', `sales/pos-invoices/${id}/convert`);
    assert.equal(converted.status, 200);
    assert.match(converted.body.data.invoice_id, /^POS\//);
    assert.equal((await api.call('POST', `sales/pos-invoices/${id}/convert`)).status, 404);
    assert.ok(!(await api.get('sales/pos-invoices/drafts')).body.data.data.some((d: { id: number }) => d.id === id));

    const other = await api.call('POST', 'sales/pos-invoices', { body: { ...posBody(), draft: true } });
    assert.equal((await api.call('DELETE', `sales/pos-invoices/${other.body.data.id}`)).status, 200);
    assert.equal((await api.get(`sales/pos-invoices/${other.body.data.id}/draft`)).status, 404);
  });

  it('refuses a sale beyond the warehouse stock unless negative stock is allowed', async () => {
    const body = posBody(1_000_000);
    const refused = await api.call('POST', 'sales/pos-invoices', { body });
    assert.equal(refused.status, 422);
    assert.match(refused.body.message, /Insufficient stock/);
    const line = (body.items as Array<{ item_id: number }>)[0];
    const stockPath = `master/inventory/warehouse-items/warehouses/${body.warehouse_id}/items/${line.item_id}`;
    const before = (await api.get(stockPath)).body.data.current_stock;
    await api.call('PUT', 'admin/settings/inventory', { body: { allow_negative_stock: true } });
    try {
      assert.equal((await api.call('POST', 'sales/pos-invoices', { body })).status, 201);
      assert.equal((await api.get(stockPath)).body.data.current_stock, before - 1_000_000);
    } finally {
      await api.call('PUT', 'admin/settings/inventory', { body: { allow_negative_stock: false } });
      await api.call('PUT', stockPath, { body: { current_stock: before } });
    }
  });

  it('renders the server receipt as ESC/POS and HTML, and an invoice as a PDF', async () => {
    const sale = await api.call('POST', 'sales/pos-invoices', { body: posBody() });
    const id = sale.body.data.id;
    for (const width of [32, 48]) {
      const bytes = Buffer.from((await api.get(`sales/pos-invoices/${id}/escpos?width=${width}`)).body.data.escpos, 'base64');
      assert.deepEqual([...bytes.subarray(0, 2)], [0x1b, 0x40]);
      // The double-width heading counts twice.
      const lines = escPosLines(bytes, { keepSize: true });
      const widths = lines.map((l) => (l.startsWith('\x1d!\x11') ? 2 * (l.length - 3) : l.replace(/\x1d!./g, '').length));
      assert.ok(Math.max(...widths) <= width, `${width} columns: ${Math.max(...widths)}`);
    }
    assert.match((await api.get(`sales/pos-invoices/${id}/print?size=Thermal`)).body.data.html, /<html>/);
    const pdf = await api.get(`sales/invoices/${id}/print-pdf`);
    assert.equal(pdf.headers.get('content-type'), 'application/pdf');
    assert.equal(pdf.body.subarray(0, 5).toString(), '%PDF-');
  });

  it('creates, drafts, finalizes and copies sales invoices with server-side totals', async () => {
    const methods = (await api.get('master/payment-methods')).body.data.data;
    const cash = methods.find((m: { type: string }) => m.type === 'cash');
    const item = options.items.find((i: { current_stock: number; is_tax_inclusive: boolean; tax_rate: number }) => i.current_stock >= 10 && !i.is_tax_inclusive && i.tax_rate === 18);
    const body = {
      customer_id: null, warehouse_id: options.warehouses[0].id, invoice_date: '2026-12-03', payment_method_id: cash.id,
      discount_type: 'percent', discount_value: 5, items: [1, 2].map(() => ({ item_id: item.id, unit_id: item.unit_id, quantity: 1, unit_price: 100, tax_id: item.tax_id })),
    };
    const created = (await api.call('POST', 'sales/invoices', { body })).body.data;
    assert.deepEqual([created.sales_value, created.discount_amount, created.tax_amount, created.round_off, created.bill_amount], [200, 10, 34.2, -0.2, 224]);
    const draft = (await api.call('POST', 'sales/invoices/drafts', { body })).body.data;
    assert.equal(draft.status, 'draft');
    assert.equal(draft.invoice_number, null);
    const final = await api.call('POST', `sales/invoices/${draft.id}/finalize`, { body: { payment_method_id: cash.id } });
    assert.equal(final.body.data.status, 'ACTIVE');
    assert.match(final.body.data.invoice_number, /^INV\//);
    assert.equal((await api.call('POST', `sales/invoices/${draft.id}/finalize`, { body: {} })).status, 422);
    const copy = (await api.get(`sales/invoices/${created.id}/copy-data`)).body.data;
    assert.equal(copy.copied_from_id, created.id);
    assert.equal(copy.invoice_number, undefined);
  });

  it('answers what the sales invoice form loads, edits an invoice against its own stock, and exports without tax', async () => {
    const invoiceOptions = (await api.get('sales/invoices/options')).body.data;
    assert.ok(invoiceOptions.customers.length > 0 && invoiceOptions.warehouses.length === 2);
    const customer = invoiceOptions.customers[0];
    const orders = (await api.get(`sales/orders?customer_ids=${customer.id}&per_page=100`)).body.data.data;
    assert.ok(orders.every((o: { customer_id: number }) => o.customer_id === customer.id));
    const pref = (await api.get(`sales/fulfillment-preference?party_id=${customer.id}`)).body.data;
    assert.ok(['store_pickup', 'delivery'].includes(pref.dispatch_type));
    assert.equal((await api.get('admin/settings/sales')).body.data.eway_bill_threshold, 50000);

    const methods = (await api.get('master/payment-methods')).body.data.data;
    const cash = methods.find((m: { type: string }) => m.type === 'cash');
    const wh = invoiceOptions.warehouses[0].id;
    const item = options.items.find((i: { is_tax_inclusive: boolean; tax_rate: number }) => !i.is_tax_inclusive && i.tax_rate === 18);
    await api.call('PUT', `master/inventory/warehouse-items/warehouses/${wh}/items/${item.id}`, { body: { current_stock: 5 } });
    const line = (quantity: number) => ({ item_id: item.id, unit_id: item.unit_id, quantity, unit_price: 100, conversion_rate: 1, tax_id: item.tax_id });
    const body = { customer_id: customer.id, warehouse_id: wh, invoice_date: '2026-12-04', payment_method_id: cash.id, items: [line(5)] };
    const created = (await api.call('POST', 'sales/invoices', { body })).body.data;
    const stockNow = async () => (await api.get(`master/inventory/warehouse-items/warehouses/${wh}/items/${item.id}`)).body.data.current_stock;
    assert.equal(await stockNow(), 0);
    // Its own 5 count as available when the invoice is edited: 4 fits, 6 does not.
    const key = { 'Idempotency-Key': 'edit-once-1' };
    const edited = await api.call('PUT', `sales/invoices/${created.id}`, { body: { ...body, items: [line(4)] }, headers: key });
    assert.equal(edited.status, 200);
    assert.equal(edited.body.data.bill_amount, 472);
    assert.equal(await stockNow(), 1);
    const refused = await api.call('PUT', `sales/invoices/${created.id}`, { body: { ...body, items: [line(6)] } });
    assert.equal(refused.status, 422);
    assert.equal(await stockNow(), 1);
    // The same key answers the stored update again without moving stock.
    assert.equal((await api.call('PUT', `sales/invoices/${created.id}`, { body: { ...body, items: [line(4)] }, headers: key })).status, 200);
    assert.equal(await stockNow(), 1);

    const exported = (await api.call('POST', 'sales/invoices/drafts', {
      body: { ...body, is_export: true, export_type: 'WOPAY', port_code: 'INMUN1', items: [line(2)] },
    })).body.data;
    assert.deepEqual([exported.sales_value, exported.tax_amount, exported.bill_amount, exported.port_code], [200, 0, 200, 'INMUN1']);
  });

  it('exports reports as named files, and queues the annual return export', async () => {
    const cases: Array<[string, string, RegExp, string]> = [
      ['reports/sales-register/export', 'text/csv', /^Date,Number,Party/, 'sales-register.csv'],
      ['reports/purchase-register/export/xlsx', 'spreadsheetml', /^PK/, 'purchase-register.xlsx'],
      ['reports/sales-register/export/pdf', 'application/pdf', /^%PDF-/, 'sales-register.pdf'],
    ];
    for (const [path, type, magic, name] of cases) {
      const res = await api.get(`${path}?date_from=2026-01-01&date_to=2026-03-31`);
      assert.equal(res.status, 200, path);
      assert.match(res.headers.get('content-type') ?? '', new RegExp(type));
      assert.match(res.body.subarray(0, 30).toString('latin1'), magic);
      assert.equal(res.headers.get('content-disposition'), `attachment; filename="${name}"`);
    }
    assert.equal((await api.get('reports/gst/gstr9/export/xlsx')).status, 202);
  });

  it('answers the long tail generically: list, create, get, update, delete, settings', async () => {
    const made = await api.call('POST', 'accounting/journal-entries', { body: { date: '2026-12-01', narration: 'Opening', amount: 500 } });
    assert.equal(made.status, 201);
    const id = made.body.data.id;
    assert.equal((await api.call('PUT', `accounting/journal-entries/${id}`, { body: { narration: 'Opening balance' } })).body.data.narration, 'Opening balance');
    assert.ok((await api.get('accounting/journal-entries?search=opening')).body.data.data.some((e: { id: number }) => e.id === id));
    assert.equal((await api.call('POST', `accounting/journal-entries/${id}/post`)).body.data.last_action, 'post');
    assert.equal((await api.call('DELETE', `accounting/journal-entries/${id}`)).status, 200);
    assert.equal((await api.get(`accounting/journal-entries/${id}`)).status, 404);
    assert.equal((await api.get('admin/settings/tax')).body.data.tax_enabled, true);
    await api.call('PUT', 'print-settings/branding', { body: { accent: '#f37022' } });
    assert.equal((await api.get('print-settings/branding')).body.data.accent, '#f37022');
    assert.equal((await api.get('admin/audit-logs')).body.data.total, 0);
  });
});
