import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import type { RunningService } from '../src/app.js';
import { makePage } from '../src/store/paginate.js';
import { Client, control, startTestService } from './helpers.js';
import { parseArgs } from '../src/cli-options.js';

describe('envelope and paginator', () => {
  it('computes the paginator fields', () => {
    const cases: Array<[rows: number, total: number, page: number, perPage: number, expected: Partial<ReturnType<typeof makePage>>]> = [
      [20, 45, 1, 20, { last_page: 3, from: 1, to: 20 }],
      [5, 45, 3, 20, { last_page: 3, from: 41, to: 45 }],
      [0, 0, 1, 20, { last_page: 1, from: 0, to: 0 }],
      [0, 45, 9, 20, { last_page: 3, from: 0, to: 0 }],
    ];
    for (const [rows, total, page, perPage, expected] of cases) {
      const p = makePage(new Array(rows).fill({}), total, page, perPage);
      assert.deepEqual({ last_page: p.last_page, from: p.from, to: p.to }, expected, `rows ${rows} total ${total} page ${page}`);
    }
  });
});

describe('REST contract', () => {
  let service: RunningService;
  let api: Client;

  before(async () => {
    service = await startTestService();
    api = new Client(service.apiUrl);
    assert.equal((await api.login('owner@merova.test')).status, 200);
  });
  after(() => service.close());

  it('pages a list under data with search and flags applied over all rows', async () => {
    const all = await api.get('master/parties?is_customer=1&per_page=1000');
    const total = all.body.data.total;
    assert.ok(total > 40 && all.body.data.data.every((p: { is_customer: boolean }) => p.is_customer));
    const last = Math.ceil(total / 20);
    const page = await api.get(`master/parties?is_customer=1&per_page=20&page=${last}`);
    assert.deepEqual(
      { current_page: page.body.data.current_page, last_page: page.body.data.last_page, from: page.body.data.from, to: page.body.data.to },
      { current_page: last, last_page: last, from: (last - 1) * 20 + 1, to: total },
    );
    const name = String(all.body.data.data[3].name);
    const found = await api.get(`master/parties?search=${encodeURIComponent(name.toUpperCase())}`);
    assert.ok(found.body.data.data.some((p: { name: string }) => p.name === name));
  });

  it('answers failures with message, errors and code', async () => {
    const bad = await api.call('POST', 'sales/invoices', { body: { warehouse_id: 1, invoice_date: '2026-01-01', items: [] } });
    assert.equal(bad.status, 422);
    assert.ok(bad.body.message && bad.body.errors.items);
    const missing = await api.get('master/items/999999');
    assert.equal(missing.status, 404);
    assert.equal(typeof missing.body.message, 'string');
  });

  it('adds an aggregate over every matching invoice beside the list', async () => {
    const a = await api.get('sales/invoices?per_page=5&date_from=2026-01-01&date_to=2026-01-31');
    assert.equal(a.body.data.data.length, Math.min(5, a.body.data.total));
    assert.equal(a.body.aggregate.count, a.body.data.total);
    assert.ok(a.body.aggregate.bill_amount > 0);
  });

  it('pulls every row once, after the cursor pair, through runs of equal updated_at', async () => {
    const pull = async (since: string, sinceId: number, extra = ''): Promise<Array<{ id: number; updated_at: string; deleted_at: string | null }>> =>
      (await api.get(`sales/invoices?per_page=500&show_deleted=1&updated_since=${encodeURIComponent(since)}&updated_since_id=${sinceId}${extra}`)).body.data.data;
    let cursor = { at: '1970-01-01 00:00:00', id: 0 };
    const seen: Array<{ id: number; updated_at: string }> = [];
    for (;;) {
      const rows = await pull(cursor.at, cursor.id);
      seen.push(...rows);
      if (rows.length < 500) break;
      cursor = { at: rows[rows.length - 1].updated_at, id: rows[rows.length - 1].id };
    }
    const total = (await api.get('sales/invoices?per_page=1')).body.data.total;
    assert.equal(seen.length, total);
    assert.equal(new Set(seen.map((r) => r.id)).size, total);
    for (let i = 1; i < seen.length; i++) {
      const [a, b] = [seen[i - 1], seen[i]];
      assert.ok(a.updated_at < b.updated_at || (a.updated_at === b.updated_at && a.id < b.id), `order at ${i}`);
    }
    const ties = seen.filter((r, i) => i > 0 && r.updated_at === seen[i - 1].updated_at).length;
    assert.ok(ties > 100, 'the seed has runs of equal timestamps');

    // An old invoice edited now comes after the cursor, even though its id is below the cursor id.
    const last = seen[seen.length - 1];
    const old = seen[0];
    const full = (await api.get(`sales/invoices/${old.id}`)).body.data;
    const put = await api.call('PUT', `sales/invoices/${old.id}`, { body: { ...full, narration: 'edited' } });
    assert.equal(put.status, 200);
    const after = await pull(last.updated_at, last.id);
    assert.deepEqual(after.map((r) => r.id), [old.id]);

    const floor = '2026-04-01';
    const seeded = await pull('1970-01-01 00:00:00', 0, `&date_from=${floor}`);
    assert.ok(seeded.every((r) => (r as unknown as { invoice_date: string }).invoice_date >= floor));
  });

  it('feeds soft deletions in order and keeps deleted rows for show_deleted pulls only', async () => {
    const before = (await api.get('sync/deletions?per_page=500&updated_since_id=0')).body.data as Array<{ id: number; deleted_at: string }>;
    const cursor = before.at(-1) ?? { id: 0, deleted_at: '' };
    const party = (await api.get('master/parties?per_page=1')).body.data.data[0];
    const item = (await api.get('master/items?per_page=1')).body.data.data[0];
    assert.equal((await api.call('DELETE', `master/parties/${party.id}`, { body: { remarks: 'duplicate' } })).status, 200);
    assert.equal((await api.call('DELETE', `master/items/${item.id}`)).status, 200);

    const since = cursor.deleted_at ? `&updated_since=${encodeURIComponent(cursor.deleted_at)}` : '';
    const feed = (await api.get(`sync/deletions?per_page=500&updated_since_id=${cursor.id}${since}`)).body.data;
    assert.deepEqual(feed.map((e: { resource: string; resource_id: number }) => [e.resource, e.resource_id]), [['master/parties', party.id], ['master/items', item.id]]);
    assert.ok(feed.every((e: object) => ['id', 'resource', 'resource_id', 'deleted_at'].every((k) => k in e)));
    const rest = (await api.get(`sync/deletions?per_page=500&updated_since_id=${feed[0].id}&updated_since=${encodeURIComponent(feed[0].deleted_at)}`)).body.data;
    assert.deepEqual(rest.map((e: { resource_id: number }) => e.resource_id), [item.id]);

    assert.equal((await api.get(`master/parties/${party.id}`)).status, 404);
    const listed = (await api.get(`master/parties?per_page=1000`)).body.data.data;
    assert.ok(!listed.some((p: { id: number }) => p.id === party.id));
    const synced = (await api.get(`master/parties?per_page=1000&show_deleted=1&updated_since=1970-01-01%2000:00:00&updated_since_id=0`)).body.data.data;
    assert.ok(synced.find((p: { id: number; deleted_at: string | null }) => p.id === party.id)?.deleted_at);
  });

  it('leaves the catalogue out of the POS options only when asked, and nothing else', async () => {
    const full = (await api.get('sales/pos-invoices/options')).body.data;
    const lean = (await api.get('sales/pos-invoices/options?without_items=1')).body.data;
    assert.ok(full.items.length > 0);
    assert.equal('items' in lean, false);
    const { items, ...rest } = full;
    assert.ok(Array.isArray(items));
    assert.deepEqual(lean, rest);
  });

  it('applies a POS sale sent concurrently under one Idempotency-Key exactly once', async () => {
    const options = (await api.get('sales/pos-invoices/options')).body.data;
    const item = options.items.find((i: { current_stock: number }) => i.current_stock >= 5);
    const body = {
      customer_id: null, customer_name: 'Walk-in test', customer_phone: null, warehouse_id: options.warehouses[0].id,
      invoice_date: '2026-12-01', draft: false, payment_methods: [{ payment_method_id: options.system_cash_payment_method.id, amount: 1000 }],
      items: [{ item_id: item.id, unit_id: item.unit_id, quantity: 2, unit_price: item.sale_price, tax_id: item.tax_id, tax_rate: item.tax_rate }],
    };
    const stockPath = `master/inventory/warehouse-items/warehouses/${options.warehouses[0].id}/items/${item.id}`;
    const stockBefore = (await api.get(stockPath)).body.data.current_stock;
    const countBefore = (await api.get('sales/pos-invoices?per_page=1')).body.data.total;
    const key = crypto.randomUUID();
    const answers = await Promise.all(
      Array.from({ length: 6 }, () => api.call('POST', 'sales/pos-invoices', { body, headers: { 'Idempotency-Key': key } })),
    );
    assert.ok(answers.every((a) => a.status === 201));
    const ids = new Set(answers.map((a) => a.body.data.invoice_id));
    assert.equal(ids.size, 1);
    assert.equal(typeof answers[0].body.data.invoice_id, 'string');
    assert.equal((await api.get('sales/pos-invoices?per_page=1')).body.data.total, countBefore + 1);
    assert.equal((await api.get(stockPath)).body.data.current_stock, stockBefore - 2);

    const other = await api.call('POST', 'sales/pos-invoices', { body, headers: { 'Idempotency-Key': crypto.randomUUID() } });
    assert.notEqual(other.body.data.invoice_id, answers[0].body.data.invoice_id);

    // A device that lost the answer asks whether its key was booked.
    const byKey = async (k: string) => (await api.get(`sales/pos-invoices/by-key/${encodeURIComponent(k)}`)).body.data;
    assert.deepEqual(await byKey(key), { booked: true, invoice_id: answers[0].body.data.invoice_id, draft_id: null });
    assert.deepEqual(await byKey(crypto.randomUUID()), { booked: false, invoice_id: null, draft_id: null });
    const draftKey = crypto.randomUUID();
    const draft = await api.call('POST', 'sales/pos-invoices', { body: { ...body, draft: true }, headers: { 'Idempotency-Key': draftKey } });
    assert.deepEqual(await byKey(draftKey), { booked: true, invoice_id: null, draft_id: draft.body.data.draft_id });
    // Once Day Close converts the draft, its key leads to the invoice it became.
    const converted = await api.call('POST', `sales/pos-invoices/${draft.body.data.draft_id}/convert`);
    assert.deepEqual(await byKey(draftKey), { booked: true, invoice_id: converted.body.data.invoice_id, draft_id: draft.body.data.draft_id });

    // A refused request is not remembered: the corrected sale goes through under the same key.
    const retryKey = crypto.randomUUID();
    const refused = await api.call('POST', 'sales/pos-invoices', { body: { ...body, items: [] }, headers: { 'Idempotency-Key': retryKey } });
    assert.equal(refused.status, 422);
    assert.equal((await byKey(retryKey)).booked, false);
    const fixed = await api.call('POST', 'sales/pos-invoices', { body, headers: { 'Idempotency-Key': retryKey } });
    assert.equal(fixed.status, 201);
    assert.equal((await byKey(retryKey)).invoice_id, fixed.body.data.invoice_id);
  });

  it('expires access tokens so 401 → refresh → retry works, and rotates the refresh token', async () => {
    const c = new Client(service.apiUrl);
    await c.login('accountant@merova.test');
    assert.equal((await c.get('auth/me')).status, 200);
    await control(service, 'POST', 'expire-tokens');
    const denied = await c.get('auth/me');
    assert.equal(denied.status, 401);
    assert.equal(denied.body.code, 'token_expired');
    const oldRefresh = c.refreshToken;
    const refreshed = await c.call('POST', 'auth/refresh', { body: { refresh_token: oldRefresh } });
    assert.equal(refreshed.status, 200);
    assert.ok(refreshed.body.data.token && refreshed.body.data.refresh_token && refreshed.body.data.user);
    c.token = refreshed.body.data.token;
    const me = await c.get('auth/me');
    assert.equal(me.status, 200);
    assert.equal(me.body.data.app_timezone, 'Asia/Kolkata');
    assert.equal(me.body.data.user.business_name, 'Shree Ganesh Traders');
    const reused = await c.call('POST', 'auth/refresh', { body: { refresh_token: oldRefresh } });
    assert.equal(reused.status, 401);
  });
});

describe('seed size', () => {
  it('--items sets the main business item count; a bad count is refused', async () => {
    const service = await startTestService(['--items', '40']);
    try {
      const api = new Client(service.apiUrl);
      await api.login('owner@merova.test');
      assert.equal((await api.get('master/items?per_page=1')).body.data.total, 40);
    } finally {
      await service.close();
    }
    assert.throws(() => parseArgs(['--items', '0']), /--items must be a positive integer/);
  });
});
