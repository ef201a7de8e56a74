import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import type { RunningService } from '../src/app.js';
import { Client, startTestService } from './helpers.js';

describe('the stock list', () => {
  let service: RunningService;
  let api: Client;

  before(async () => {
    service = await startTestService();
    api = new Client(service.apiUrl);
    await api.login('owner@merova.test');
  });
  after(() => service.close());

  it('values each row at the item\'s purchase price, names its unit, and narrows to one warehouse', async () => {
    const warehouse = (await api.get('master/warehouses')).body.data.data[0];
    const item = (await api.get('master/items?per_page=1')).body.data.data[0];
    const path = `master/inventory/warehouse-items/warehouses/${warehouse.id}/items/${item.id}`;
    const before = (await api.get(path)).body.data.current_stock;
    await api.call('PUT', path, { body: { current_stock: 12.5 } });
    try {
      await api.call('PUT', `master/items/${item.id}`, { body: { ...item, purchase_price: 80.4 } });
      const rows = (await api.get(`master/inventory/warehouse-items?warehouse_id=${warehouse.id}&search=${encodeURIComponent(item.sku)}`)).body.data.data;
      const row = rows.find((r: { item_id: number }) => r.item_id === item.id);
      // 12.5 × 80.40 = 1,005.00
      assert.deepEqual([row.current_stock, row.purchase_price, row.stock_value, row.unit_name], [12.5, 80.4, 1005, item.unit_name]);
      assert.ok(rows.every((r: { warehouse_id: number }) => r.warehouse_id === warehouse.id));
    } finally {
      await api.call('PUT', path, { body: { current_stock: before } });
    }
  });
});
