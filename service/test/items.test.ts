import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import type { RunningService } from '../src/app.js';
import { Client, startTestService } from './helpers.js';

describe('item master writes', () => {
  let service: RunningService;
  let api: Client;
  let options: any; // eslint-disable-line @typescript-eslint/no-explicit-any -- ad hoc answer
  let base: number;
  let big: number;

  const itemBody = (patch: Record<string, unknown> = {}): Record<string, unknown> => ({
    name: `Test pen ${Math.random().toString(36).slice(2, 8)}`, sku: '', inventory_type: 'inventory', mrp: 50, purchase_price: 30,
    units: [{ unit_id: base, conversion_rate: 1, is_base: true, sort_order: 0 }, { unit_id: big, conversion_rate: 12, is_base: false, sort_order: 1 }],
    base_unit_id: base, secondary_unit_id: big, conversion_rate: 12,
    prices: options.price_categories.slice(0, 2).map((c: { id: number }, i: number) => ({ price_category_id: c.id, sale_price: 50 - i * 5, tax_id: null })),
    warehouse_items: [{ warehouse_id: options.warehouses[0].id, opening_qty: 5, threshold_qty: 2, is_active: true, batches: [] }],
    ...patch,
  });
  const stockOf = async (itemId: number): Promise<number> =>
    (await api.get(`master/inventory/warehouse-items/warehouses/${options.warehouses[0].id}/items/${itemId}`)).body.data.current_stock;

  before(async () => {
    service = await startTestService(['--items', '20']);
    api = new Client(service.apiUrl);
    await api.login('owner@merova.test');
    options = (await api.get('master/items/options')).body.data;
    [base, big] = options.units.map((u: { id: number }) => u.id);
  });
  after(() => service.close());

  it('offers units, taxes, two price categories with a default, warehouses and vendors', () => {
    assert.ok(options.units.length >= 2);
    assert.ok(options.price_categories.length >= 2);
    assert.ok(options.price_categories.some((c: { id: number }) => c.id === options.default_price_category_id));
    assert.ok(options.warehouses.length >= 1 && options.vendors.length >= 1 && options.taxes.length >= 1);
  });

  it('creates an item with opening stock, and a purchase in the secondary unit adds its base units', async () => {
    const created = await api.call('POST', 'master/items', { body: itemBody() });
    assert.equal(created.status, 201);
    const item = created.body.data;
    assert.match(item.sku, /^SKU-[0-9A-Z]+$/);
    assert.equal(item.unit_id, base);
    assert.equal(await stockOf(item.id), 5);
    const vendor = options.vendors[0].id;
    const bill = await api.call('POST', 'purchase/invoices', {
      body: {
        vendor_id: vendor, warehouse_id: options.warehouses[0].id, invoice_date: '2026-12-10',
        items: [{ item_id: item.id, unit_id: base, quantity: 10, unit_price: 30, conversion_rate: 1, tax_id: null }, { item_id: item.id, unit_id: big, quantity: 1, unit_price: 360, conversion_rate: 12, tax_id: null }],
      },
    });
    assert.equal(bill.status, 201);
    assert.equal(await stockOf(item.id), 5 + 10 + 12);
    const listed = (await api.get(`master/inventory/warehouse-items?search=${encodeURIComponent(item.name)}`)).body.data.data;
    assert.deepEqual(listed.map((r: { warehouse_name: string; current_stock: number }) => [r.warehouse_name, r.current_stock]), [[options.warehouses[0].name, 27]]);
    // Editing an item does not reset the stock it has.
    const updated = await api.call('PUT', `master/items/${item.id}`, { body: { ...itemBody(), name: 'Renamed pen' } });
    assert.equal(updated.status, 200);
    assert.equal(updated.body.data.name, 'Renamed pen');
    assert.equal(await stockOf(item.id), 27);
  });

  it('stores a purchase bill with the form\'s totals: inclusive and exclusive lines, fare and round-off', async () => {
    const tax = (rate: number): number => options.taxes.find((t: { rate: number }) => t.rate === rate).id;
    const incl = (await api.call('POST', 'master/items', { body: itemBody({ is_tax_inclusive: true, tax_id: tax(18) }) })).body.data;
    const excl = (await api.call('POST', 'master/items', { body: itemBody({ tax_id: tax(12) }) })).body.data;
    const bill = await api.call('POST', 'purchase/invoices', {
      body: {
        vendor_id: options.vendors[0].id, warehouse_id: options.warehouses[0].id, invoice_date: '2026-12-10', fare: 25.5, round_off: -0.49,
        tds_section: '194Q', tds_rate: 0.1, tds_amount: 0.22,
        items: [{ item_id: incl.id, unit_id: base, quantity: 2, unit_price: 59, tax_id: tax(18) }, { item_id: excl.id, unit_id: base, quantity: 3, unit_price: 33.33, tax_id: tax(12) }],
      },
    });
    assert.equal(bill.status, 201);
    // 118 with 18 inside; 99.99 with 11.9988 on top; 217.99 + 11.9988 + 25.50 − 0.49 = 254.9988 → 255.00.
    const { purchase_value, tax_amount, fare, round_off, bill_amount, tds_amount } = bill.body.data;
    assert.deepEqual({ purchase_value, tax_amount, fare, round_off, bill_amount, tds_amount }, { purchase_value: 217.99, tax_amount: 30, fare: 25.5, round_off: -0.49, bill_amount: 255, tds_amount: 0.22 });
  });

  it('refuses items that break the unit and price rules', async () => {
    const cases: Array<[string, Record<string, unknown>, string]> = [
      ['duplicate unit', { units: [{ unit_id: base, conversion_rate: 1, is_base: true }, { unit_id: big, conversion_rate: 10, is_base: false }, { unit_id: big, conversion_rate: 12, is_base: false }] }, 'units.2.unit_id'],
      ['conversion rate 0', { units: [{ unit_id: base, conversion_rate: 1, is_base: true }, { unit_id: big, conversion_rate: 0, is_base: false }] }, 'units.1.conversion_rate'],
      ['secondary equal to base', { secondary_unit_id: base }, 'secondary_unit_id'],
      ['two base rows', { units: [{ unit_id: base, conversion_rate: 1, is_base: true }, { unit_id: big, conversion_rate: 1, is_base: true }] }, 'units'],
      ['a category priced twice', { prices: [{ price_category_id: options.price_categories[0].id, sale_price: 5 }, { price_category_id: options.price_categories[0].id, sale_price: 6 }] }, 'prices.1.price_category_id'],
      ['a tier without a price', { prices: [{ price_category_id: options.price_categories[0].id, sale_price: null }] }, 'prices.0.sale_price'],
      ['a negative tier', { prices: [{ price_category_id: options.price_categories[0].id, sale_price: -1 }] }, 'prices.0.sale_price'],
      ['no name', { name: '  ' }, 'name'],
    ];
    for (const [label, patch, field] of cases) {
      const answer = await api.call('POST', 'master/items', { body: itemBody(patch) });
      assert.equal(answer.status, 422, label);
      assert.ok(answer.body.errors[field], `${label}: ${JSON.stringify(answer.body.errors)}`);
    }
  });

  it('stores images: uploads and library assets, one POS and one primary image, at most 8', async () => {
    const item = (await api.call('POST', 'master/items', { body: itemBody() })).body.data;
    const media = (await api.call('POST', 'master/media', { body: { name: 'pen.jpg', url: '/media/pen.jpg' } })).body.data;
    const attached = await api.call('POST', `master/items/${item.id}/images/attach`, { body: { media_id: media.id, is_pos_image: true, is_primary: true } });
    assert.equal(attached.status, 201);
    assert.equal(attached.body.data.url, '/media/pen.jpg');
    const form = new FormData();
    form.append('image', new Blob([new Uint8Array([0xff, 0xd8, 0xff])], { type: 'image/jpeg' }), 'side.jpg');
    form.append('is_pos_image', '0');
    form.append('is_primary', '1');
    const upload = await fetch(`${service.apiUrl}/master/items/${item.id}/images`, {
      method: 'POST', body: form, headers: { Authorization: `Bearer ${api.token}`, 'X-Tenant-ID': api.tenant, Accept: 'application/json' },
    });
    assert.equal(upload.status, 201);
    const images = (await api.get(`master/items/${item.id}`)).body.data.images;
    assert.deepEqual(images.map((i: { is_pos_image: boolean; is_primary: boolean }) => [i.is_pos_image, i.is_primary]), [[true, false], [false, true]]);
    assert.equal(images[1].file.filename, 'side.jpg');
    for (let i = 0; i < 6; i++) await api.call('POST', `master/items/${item.id}/images/attach`, { body: { media_id: media.id } });
    assert.equal((await api.call('POST', `master/items/${item.id}/images/attach`, { body: { media_id: media.id } })).status, 422);
    assert.equal((await api.call('DELETE', `master/items/${item.id}/images/${images[0].id}`)).status, 200);
    assert.equal((await api.get(`master/items/${item.id}`)).body.data.images.length, 7);
  });

  it('keeps the supplier list with one preferred supplier', async () => {
    const item = (await api.call('POST', 'master/items', { body: itemBody() })).body.data;
    const vendor = options.vendors[0].id;
    const row = { vendor_id: vendor, price: 28, lead_time_days: 3, min_order_qty: 10, vendor_part_no: 'P-9' };
    assert.equal((await api.call('PUT', `master/items/${item.id}/vendors`, { body: { vendors: [{ ...row, vendor_id: null, is_preferred: true }] } })).status, 422);
    assert.equal((await api.call('PUT', `master/items/${item.id}/vendors`, { body: { vendors: [{ ...row, is_preferred: false }] } })).status, 422);
    const saved = await api.call('PUT', `master/items/${item.id}/vendors`, { body: { vendors: [{ ...row, is_preferred: true }] } });
    assert.equal(saved.status, 200);
    assert.deepEqual((await api.get(`master/items/${item.id}/vendors`)).body.data, [{ ...row, is_preferred: true }]);
  });
});
