import type { Db } from '../store/db.js';
import type { Router } from '../http/router.js';
import { ok, tenantOf, type JsonObject, type RequestContext } from '../http/context.js';
import { HttpError, invalid } from '../http/errors.js';
import { allDocs, getDoc, insertDoc, updateDoc } from '../store/docs.js';
import { setStock } from '../store/stock.js';
import { nameOptions, partyOptions, warehouseOptions } from './refs.js';
import { STATES } from '../seed/names.js';

const ITEMS = 'master/items';
const PARTIES = 'master/parties';
const str = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');

function checkItem(body: JsonObject, isNew: boolean): void {
  const errors: Record<string, string[]> = {};
  if (isNew || body.name !== undefined) {
    if (!str(body.name)) errors.name = ['Name is required.'];
    else if (str(body.name).length > 255) errors.name = ['Name may not be longer than 255 characters.'];
  }
  for (const f of ['sku', 'barcode']) if (str(body[f]).length > 50) errors[f] = [`The ${f} may not be longer than 50 characters.`];
  for (const f of ['purchase_price', 'mrp', 'reorder_qty']) {
    if (body[f] !== null && body[f] !== undefined && !(Number(body[f]) >= 0)) errors[f] = ['The value may not be negative.'];
  }
  const units = Array.isArray(body.units) ? (body.units as JsonObject[]) : null;
  if (units && units.filter((u) => u.is_base === true).length !== 1) errors.units = ['Exactly one unit must be marked as base.'];
  if (Object.keys(errors).length) throw invalid(errors);
}

/** Opening stock rows of an item form become warehouse stock. */
function applyWarehouseRows(db: Db, t: number, item: JsonObject): void {
  for (const row of (Array.isArray(item.warehouse_items) ? item.warehouse_items : []) as JsonObject[]) {
    const wh = Number(row.warehouse_id);
    if (!Number.isFinite(wh)) continue;
    setStock(db, t, wh, Number(item.id), Number(row.opening_qty) || 0, row.threshold_qty === null || row.threshold_qty === undefined ? null : Number(row.threshold_qty));
  }
}

function itemBody(db: Db, t: number, body: JsonObject): JsonObject {
  const units = Array.isArray(body.units) ? (body.units as JsonObject[]) : [];
  const names = new Map(allDocs(db, t, 'master/units').map((u) => [Number(u.id), String(u.short_name ?? u.name)]));
  const base = units.find((u) => u.is_base === true);
  const tax = body.tax_id ? allDocs(db, t, 'master/taxes').find((x) => x.id === Number(body.tax_id)) : null;
  return {
    ...body,
    units: units.map((u) => ({ ...u, id: u.unit_id, name: names.get(Number(u.unit_id)) ?? null })),
    unit_id: base?.unit_id ?? body.unit_id ?? null,
    unit_name: base ? names.get(Number(base.unit_id)) ?? null : body.unit_name ?? null,
    tax_rate: tax ? tax.rate : body.tax_rate ?? null,
    is_active: body.is_active !== false,
  };
}

export function registerMasters(router: Router, db: Db): void {
  const item = (ctx: RequestContext): JsonObject => getDoc(db, tenantOf(ctx), ITEMS, Number(ctx.params[0]));
  router
    .add('GET', `${ITEMS}/lookup`, (ctx) => {
      const code = str(ctx.query.get('code')).toLowerCase();
      const hit = code ? allDocs(db, tenantOf(ctx), ITEMS).find((i) => str(i.barcode).toLowerCase() === code || str(i.sku).toLowerCase() === code) : null;
      if (!hit) throw new HttpError(404, `No item matches "${ctx.query.get('code') ?? ''}".`);
      return ok(hit);
    })
    .add('GET', `${ITEMS}/options`, (ctx) => {
      const t = tenantOf(ctx);
      const categories = nameOptions(db, t, 'master/price-categories');
      return ok({
        units: nameOptions(db, t, 'master/units'), taxes: nameOptions(db, t, 'master/taxes'), price_categories: categories,
        default_price_category_id: categories.find((c) => c.is_default === true)?.id ?? null, warehouses: warehouseOptions(db, t),
        categories: nameOptions(db, t, 'master/item-categories'), companies: nameOptions(db, t, 'master/item-companies'),
        vendors: partyOptions(db, t, 'is_vendor'),
      });
    })
    .add('POST', ITEMS, (ctx) => {
      const t = tenantOf(ctx);
      checkItem(ctx.body, true);
      const sku = str(ctx.body.sku) || `SKU-${Date.now().toString(36).toUpperCase()}`;
      const saved = insertDoc(db, t, ITEMS, itemBody(db, t, { ...ctx.body, sku }));
      applyWarehouseRows(db, t, saved);
      return ok(saved, 201);
    })
    .add('PUT', `${ITEMS}/:n`, (ctx) => {
      const t = tenantOf(ctx);
      checkItem(ctx.body, false);
      return ok(updateDoc(db, t, ITEMS, Number(ctx.params[0]), itemBody(db, t, { ...item(ctx), ...ctx.body })));
    })
    .add('GET', `${ITEMS}/:n/vendors`, (ctx) => ok((item(ctx).vendors ?? []) as JsonObject[]))
    .add('PUT', `${ITEMS}/:n/vendors`, (ctx) => {
      const rows = Array.isArray(ctx.body.vendors) ? (ctx.body.vendors as JsonObject[]) : [];
      if (rows.some((r) => !r.vendor_id)) throw invalid({ vendors: ['Each row must have a vendor selected.'] });
      return ok(updateDoc(db, tenantOf(ctx), ITEMS, Number(ctx.params[0]), { vendors: rows }).vendors);
    })
    .add('POST', PARTIES, (ctx) => {
      if (!str(ctx.body.name)) throw invalid({ name: ['Name is required.'] });
      const isVendor = ctx.body.is_vendor === true;
      return ok(insertDoc(db, tenantOf(ctx), PARTIES, { is_customer: !isVendor, is_active: true, balance: 0, ...ctx.body }), 201);
    })
    .add('GET', `${PARTIES}/options`, (ctx) => {
      const t = tenantOf(ctx);
      return ok(allDocs(db, t, PARTIES).filter((p) => p.is_active !== false).map((p) => ({ id: p.id, name: p.name, phone: p.phone, state_code: p.state_code, is_customer: p.is_customer, is_vendor: p.is_vendor })));
    })
    .add('GET', `${PARTIES}/phone-info`, (ctx) => {
      const t = tenantOf(ctx);
      const phone = str(ctx.query.get('phone')).replace(/\D/g, '');
      if (phone.length < 5) throw invalid({ phone: ['Enter at least 5 digits.'] });
      const parties = allDocs(db, t, PARTIES).filter((p) => str(p.phone).includes(phone)).map((p) => ({ id: p.id, name: p.name, phone: p.phone }));
      const walkins = db
        .prepare(`SELECT json_extract(body, '$.customer_name') AS name FROM docs WHERE tenant_id = ? AND resource = 'sales/invoices' AND deleted_at IS NULL
                  AND json_extract(body, '$.customer_id') IS NULL AND json_extract(body, '$.customer_phone') = ?`)
        .all(t, phone) as { name: string | null }[];
      const names = [...new Set(walkins.map((w) => w.name).filter((n): n is string => !!n))];
      return ok({ phone, parties, walkin_names: names, walkin_count: walkins.length });
    })
    .add('GET', `${PARTIES}/:n/balance`, (ctx) => {
      const p = getDoc(db, tenantOf(ctx), PARTIES, Number(ctx.params[0]));
      return ok({ party_id: p.id, balance: p.balance ?? 0, credit_limit: p.credit_limit ?? null });
    })
    .add('GET', 'reference/indian-states', () => ok(STATES.map(([code, name]) => ({ code, name }))));
}
