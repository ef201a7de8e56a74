import type { Db } from '../store/db.js';
import type { Router } from '../http/router.js';
import { ok, tenantOf, type JsonObject, type RequestContext } from '../http/context.js';
import { invalid } from '../http/errors.js';
import { allDocs, getDoc } from '../store/docs.js';
import { setStock, stockOf, warehouseStock, type StockRow } from '../store/stock.js';
import { pageOf } from '../store/paginate.js';
import { round2 } from '../totals.js';

const BASE = 'master/inventory/warehouse-items';

export function registerStock(router: Router, db: Db): void {
  const names = (t: number): Map<number, JsonObject> => new Map(allDocs(db, t, 'master/items').map((i) => [Number(i.id), i]));
  const withItem = (rows: StockRow[], items: Map<number, JsonObject>): JsonObject[] =>
    rows.map((r) => {
      const item = items.get(r.item_id);
      // Stock is valued at the item's purchase price.
      const cost = Number(item?.purchase_price ?? 0);
      return {
        ...r, item_name: item?.name ?? null, sku: item?.sku ?? null, unit_name: item?.unit_name ?? null,
        purchase_price: Number.isFinite(cost) ? cost : 0, stock_value: Number.isFinite(cost) ? round2(r.current_stock * cost) : 0,
      } as JsonObject;
    });
  const warehouse = (ctx: RequestContext): JsonObject => getDoc(db, tenantOf(ctx), 'master/warehouses', Number(ctx.params[0]));
  router
    .add('GET', BASE, (ctx) => {
      const t = tenantOf(ctx);
      const items = names(t);
      const whNames = new Map(allDocs(db, t, 'master/warehouses').map((w) => [Number(w.id), w.name ?? null]));
      const search = (ctx.query.get('search') ?? '').trim().toLowerCase();
      const only = Number(ctx.query.get('warehouse_id'));
      const rows = [...whNames.keys()]
        .filter((id) => !(only > 0) || id === only)
        .flatMap((id) => withItem(warehouseStock(db, t, id), items).map((r) => ({ ...r, warehouse_name: whNames.get(id) ?? null }) as JsonObject))
        .filter((r) => !search || String(r.item_name ?? '').toLowerCase().includes(search) || String(r.sku ?? '').toLowerCase().includes(search));
      return ok(pageOf(rows, ctx.query));
    })
    .add('GET', `${BASE}/options`, (ctx) => ok({ warehouses: allDocs(db, tenantOf(ctx), 'master/warehouses').map((w) => ({ id: w.id, name: w.name })) }))
    .add('GET', `${BASE}/warehouses/:n`, (ctx) => {
      const wh = warehouse(ctx);
      const t = tenantOf(ctx);
      return ok({ warehouse: { id: wh.id, name: wh.name }, warehouse_items: withItem(warehouseStock(db, t, Number(wh.id)), names(t)) });
    })
    .add('GET', `${BASE}/warehouses/:n/stock-levels`, (ctx) => {
      const t = tenantOf(ctx);
      return ok(withItem(warehouseStock(db, t, Number(warehouse(ctx).id)), names(t)));
    })
    .add('GET', `${BASE}/warehouses/:n/low-stock`, (ctx) => {
      const t = tenantOf(ctx);
      const low = warehouseStock(db, t, Number(warehouse(ctx).id)).filter((r) => r.threshold_qty !== null && r.current_stock <= r.threshold_qty);
      return ok(withItem(low, names(t)));
    })
    .add('GET', `${BASE}/warehouses/:n/items/:n`, (ctx) => {
      const t = tenantOf(ctx);
      warehouse(ctx);
      getDoc(db, t, 'master/items', Number(ctx.params[1]));
      return ok(stockOf(db, t, Number(ctx.params[0]), Number(ctx.params[1])));
    })
    .add('PUT', `${BASE}/warehouses/:n/items/:n`, (ctx) => {
      const t = tenantOf(ctx);
      warehouse(ctx);
      getDoc(db, t, 'master/items', Number(ctx.params[1]));
      const old = stockOf(db, t, Number(ctx.params[0]), Number(ctx.params[1]));
      const current = ctx.body.current_stock === undefined ? old.current_stock : Number(ctx.body.current_stock);
      const threshold = ctx.body.threshold_qty === undefined ? old.threshold_qty : ctx.body.threshold_qty === null ? null : Number(ctx.body.threshold_qty);
      if (!Number.isFinite(current) || (threshold !== null && !(threshold >= 0))) {
        throw invalid({ current_stock: ['Stock and threshold must be numbers; the threshold may not be negative.'] });
      }
      setStock(db, t, Number(ctx.params[0]), Number(ctx.params[1]), current, threshold);
      return ok(stockOf(db, t, Number(ctx.params[0]), Number(ctx.params[1])));
    });
}
