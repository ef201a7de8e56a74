import type { Db } from '../store/db.js';
import type { JsonObject } from '../http/context.js';
import { allDocs, findDoc } from '../store/docs.js';
import type { ComposeRefs } from '../invoices/compose.js';
import { invalid } from '../http/errors.js';

/** Look-ups of master records that documents refer to. */
export function composeRefs(db: Db, tenantId: number): ComposeRefs {
  return {
    item: (id) => (Number.isFinite(id) ? findDoc(db, tenantId, 'master/items', id) : null),
    tax: (id) => (Number.isFinite(id) ? findDoc(db, tenantId, 'master/taxes', id) : null),
  };
}

export function requireRef(db: Db, tenantId: number, resource: string, value: unknown, field: string, label: string): JsonObject {
  const id = Number(value);
  const doc = value === null || value === undefined || value === '' ? null : findDoc(db, tenantId, resource, id);
  if (!doc) throw invalid({ [field]: [`${label} is required.`] });
  return doc;
}

export function optionalRef(db: Db, tenantId: number, resource: string, value: unknown, field: string, label: string): JsonObject | null {
  if (value === null || value === undefined || value === '') return null;
  return requireRef(db, tenantId, resource, value, field, label);
}

const pickFields = (doc: JsonObject, fields: string[]): JsonObject =>
  Object.fromEntries(fields.filter((f) => f in doc).map((f) => [f, doc[f]]));

export function partyOptions(db: Db, tenantId: number, flag: 'is_customer' | 'is_vendor'): JsonObject[] {
  return allDocs(db, tenantId, 'master/parties')
    .filter((p) => p[flag] === true && p.is_active !== false)
    .map((p) => pickFields(p, ['id', 'name', 'phone', 'state_code', 'state', 'gstin', 'price_category_id']));
}

export const warehouseOptions = (db: Db, tenantId: number): JsonObject[] =>
  allDocs(db, tenantId, 'master/warehouses').filter((w) => w.is_active !== false).map((w) => pickFields(w, ['id', 'name', 'code', 'is_default']));

export const nameOptions = (db: Db, tenantId: number, resource: string): JsonObject[] =>
  allDocs(db, tenantId, resource).map((d) => pickFields(d, ['id', 'name', 'rate', 'short_name', 'is_default', 'is_primary', 'type']));
