import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import type { RunningService } from '../src/app.js';
import { Client, startTestService } from './helpers.js';

describe('settings sections', () => {
  let service: RunningService;
  let api: Client;

  before(async () => {
    service = await startTestService();
    api = new Client(service.apiUrl);
    await api.login('owner@merova.test');
  });
  after(() => service.close());

  it('answers every section with fields to change, a saved one with its defaults for what it never held', async () => {
    for (const section of ['inventory', 'invoice', 'pricing', 'dashboard', 'sales']) {
      const data = (await api.get(`admin/settings/${section}`)).body.data;
      assert.ok(Object.keys(data).length > 0, section);
    }
    for (const path of ['print-settings', 'settings/notifications', 'admin/settings/whatsapp']) {
      const data = (await api.get(path)).body.data;
      assert.ok(!('per_page' in data) && Object.keys(data).length > 0, path);
    }
    const inventory = (await api.get('admin/settings/inventory')).body.data;
    assert.equal(inventory.allow_negative_stock, false);
    assert.equal(inventory.low_stock_alerts, true);
  });

  it('keeps the prints\' branding in the print settings', async () => {
    const saved = await api.call('PUT', 'print-settings/branding', { body: { footer_text: 'Visit again' } });
    assert.equal(saved.status, 200);
    const data = (await api.get('print-settings')).body.data;
    assert.equal(data.footer_text, 'Visit again');
    assert.equal(data.invoice_paper, 'A4');
  });

  it('stores "Allow negative stock" and serves it back; a value of the wrong kind is refused and changes nothing', async () => {
    const saved = await api.call('PUT', 'admin/settings/inventory', { body: { allow_negative_stock: true } });
    assert.equal(saved.status, 200);
    assert.equal((await api.get('admin/settings/inventory')).body.data.allow_negative_stock, true);
    const cases: Array<[string, Record<string, unknown>, string, string]> = [
      ['a yes/no given as text', { allow_negative_stock: 'yes' }, 'allow_negative_stock', 'Choose yes or no.'],
      ['an amount given as a word', { eway_bill_threshold: 'fifty' }, 'eway_bill_threshold', 'Enter a number of 0 or more.'],
      ['a negative amount', { eway_bill_threshold: -1 }, 'eway_bill_threshold', 'Enter a number of 0 or more.'],
    ];
    for (const [name, body, field, text] of cases) {
      const section = field === 'allow_negative_stock' ? 'inventory' : 'sales';
      const refused = await api.call('PUT', `admin/settings/${section}`, { body });
      assert.equal(refused.status, 422, name);
      assert.deepEqual(refused.body.errors, { [field]: [text] }, name);
    }
    assert.equal((await api.get('admin/settings/inventory')).body.data.allow_negative_stock, true);
    assert.equal((await api.get('admin/settings/sales')).body.data.eway_bill_threshold, 50000);
  });
});
