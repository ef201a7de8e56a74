import type { Db } from '../store/db.js';
import type { Router } from '../http/router.js';
import { ok, tenantOf, type JsonObject, type RequestContext } from '../http/context.js';
import { HttpError, invalid } from '../http/errors.js';
import { allDocs, findDoc, getDoc, insertDoc, updateDoc } from '../store/docs.js';
import { setStock } from '../store/stock.js';
import { nameOptions, partyOptions, warehouseOptions } from './refs.js';
import { GST_STATES } from '../parties/gst-states.js';
import { composeParty } from '../parties/party.js';
import { writable } from './generic.js';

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
  const seenUnits = new Set<number>();
  (units ?? []).forEach((u, i) => {
    const unit = Number(u.unit_id);
    if (!(unit > 0)) errors[`units.${i}.unit_id`] = ['Unit is required.'];
    else if (seenUnits.has(unit)) errors[`units.${i}.unit_id`] = ['Each unit can be used only once.'];
    seenUnits.add(unit);
    if (!(Number(u.conversion_rate) > 0)) errors[`units.${i}.conversion_rate`] = ['Conversion rate must be greater than 0.'];
  });
  if (body.secondary_unit_id !== null && body.secondary_unit_id !== undefined && body.secondary_unit_id === body.base_unit_id) {
    errors.secondary_unit_id = ['Secondary unit must differ from the base unit.'];
  }
  const seenCategories = new Set<number>();
  ((Array.isArray(body.prices) ? body.prices : []) as JsonObject[]).forEach((p, i) => {
    const category = Number(p.price_category_id);
    if (!(category > 0)) errors[`prices.${i}.price_category_id`] = ['Price category is required.'];
    else if (seenCategories.has(category)) errors[`prices.${i}.price_category_id`] = ['Each price category can be priced only once.'];
    seenCategories.add(category);
    if (p.sale_price === null || p.sale_price === undefined || p.sale_price === '') errors[`prices.${i}.sale_price`] = ['Sale price is required.'];
    else if (!(Number(p.sale_price) >= 0)) errors[`prices.${i}.sale_price`] = ['Sale price must be positive.'];
  });
  ((Array.isArray(body.warehouse_items) ? body.warehouse_items : []) as JsonObject[]).forEach((w, i) => {
    if (!(Number(w.opening_qty ?? 0) >= 0)) errors[`warehouse_items.${i}.opening_qty`] = ['Opening stock may not be negative.'];
  });
  if (Object.keys(errors).length) throw invalid(errors);
}

const IMAGE_LIMIT = 8;
const flag = (v: unknown): boolean => v === true || v === 1 || v === '1' || v === 'true';

/** Adds, changes or removes an image of an item; one POS image and one primary image at most. */
function withImage(images: JsonObject[], image: JsonObject | null, removeId: number | null = null): JsonObject[] {
  let out = images.filter((i) => Number(i.id) !== removeId && (image === null || Number(i.id) !== Number(image.id)));
  if (image) {
    if (image.is_pos_image === true) out = out.map((i) => ({ ...i, is_pos_image: false }));
    if (image.is_primary === true) out = out.map((i) => ({ ...i, is_primary: false }));
    out = [...out, image];
  }
  return out.sort((a, b) => Number(a.id) - Number(b.id));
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
  const addImage = (ctx: RequestContext, source: JsonObject | null) => {
    if (!source) throw invalid({ image: ['Choose an image to add.'] });
    const doc = item(ctx);
    const images = (doc.images ?? []) as JsonObject[];
    if (images.length >= IMAGE_LIMIT) throw invalid({ image: [`An item can have at most ${IMAGE_LIMIT} images.`] });
    const id = images.reduce((m, i) => Math.max(m, Number(i.id)), 0) + 1;
    const image: JsonObject = { id, ...source, is_pos_image: flag(ctx.body.is_pos_image), is_primary: flag(ctx.body.is_primary) };
    updateDoc(db, tenantOf(ctx), ITEMS, Number(doc.id), { images: withImage(images, image) });
    return ok(image, 201);
  };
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
    .add('POST', `${ITEMS}/:n/images`, (ctx) => addImage(ctx, ctx.body.image && typeof ctx.body.image === 'object' ? { file: ctx.body.image } : null))
    .add('POST', `${ITEMS}/:n/images/attach`, (ctx) => {
      const media = findDoc(db, tenantOf(ctx), 'master/media', Number(ctx.body.media_id));
      return addImage(ctx, media ? { media_id: media.id, url: media.url ?? null, name: media.name ?? null } : null);
    })
    .add('PATCH', `${ITEMS}/:n/images/:n`, (ctx) => {
      const doc = item(ctx);
      const images = (doc.images ?? []) as JsonObject[];
      const old = images.find((i) => Number(i.id) === Number(ctx.params[1]));
      if (!old) throw new HttpError(404, 'Image not found.');
      const next = { ...old, ...(ctx.body.is_pos_image !== undefined ? { is_pos_image: flag(ctx.body.is_pos_image) } : {}), ...(ctx.body.is_primary !== undefined ? { is_primary: flag(ctx.body.is_primary) } : {}) };
      updateDoc(db, tenantOf(ctx), ITEMS, Number(doc.id), { images: withImage(images, next) });
      return ok(next);
    })
    .add('DELETE', `${ITEMS}/:n/images/:n`, (ctx) => {
      const doc = item(ctx);
      updateDoc(db, tenantOf(ctx), ITEMS, Number(doc.id), { images: withImage((doc.images ?? []) as JsonObject[], null, Number(ctx.params[1])) });
      return ok({ id: Number(ctx.params[1]), deleted: true });
    })
    .add('GET', `${ITEMS}/:n/vendors`, (ctx) => ok((item(ctx).vendors ?? []) as JsonObject[]))
    .add('PUT', `${ITEMS}/:n/vendors`, (ctx) => {
      const rows = Array.isArray(ctx.body.vendors) ? (ctx.body.vendors as JsonObject[]) : [];
      if (rows.some((r) => !r.vendor_id)) throw invalid({ vendors: ['Each row must have a vendor selected.'] });
      if (rows.length > 0 && rows.filter((r) => r.is_preferred === true).length !== 1) throw invalid({ vendors: ['Mark exactly one vendor as preferred.'] });
      return ok(updateDoc(db, tenantOf(ctx), ITEMS, Number(ctx.params[0]), { vendors: rows }).vendors);
    })
    .add('POST', PARTIES, (ctx) => ok(insertDoc(db, tenantOf(ctx), PARTIES, composeParty(null, writable(ctx.body))), 201))
    .add('PUT', `${PARTIES}/:n`, (ctx) => {
      const t = tenantOf(ctx);
      const old = getDoc(db, t, PARTIES, Number(ctx.params[0]));
      return ok(updateDoc(db, t, PARTIES, Number(old.id), composeParty(old, writable(ctx.body))));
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
    .add('GET', 'reference/indian-states', () => ok(GST_STATES.map(([code, name]) => ({ code, name }))));
}
