import type { Db } from './db.js';
import { nextId, stmt } from './db.js';
import type { JsonObject } from '../http/context.js';
import { indexDoc } from './doc-index.js';
import { stamp, stampToIso } from './clock.js';
import { buildListSql } from './list-query.js';
import { makePage, pageParams, type Page } from './paginate.js';
import { notFound } from '../http/errors.js';

/** JSON documents per tenant and resource, with soft deletes that feed the deletions list. */
export interface ListOptions {
  defaultOrder?: string;
  extraWhere?: string[];
  extraArgs?: unknown[];
  defaultPerPage?: number;
}

interface Row {
  body: string;
}

const parse = (row: Row): JsonObject => JSON.parse(row.body) as JsonObject;

function write(db: Db, tenantId: number, resource: string, body: JsonObject): void {
  const ix = indexDoc(body);
  stmt(db, 
    `INSERT INTO docs (tenant_id, resource, id, updated_at, deleted_at, doc_date, party_id, warehouse_id, amount, search, body)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
     ON CONFLICT (tenant_id, resource, id) DO UPDATE SET
       updated_at = excluded.updated_at, deleted_at = excluded.deleted_at, doc_date = excluded.doc_date,
       party_id = excluded.party_id, warehouse_id = excluded.warehouse_id, amount = excluded.amount,
       search = excluded.search, body = excluded.body`,
  ).run(
    tenantId, resource, body.id, body.updated_at, body.deleted_at ?? null,
    ix.docDate, ix.partyId, ix.warehouseId, ix.amount, ix.search, JSON.stringify(body),
  );
}

/** Stores a new document; `sequence` lets two resources share one id space. */
export function insertDoc(
  db: Db, tenantId: number, resource: string, fields: JsonObject,
  opts: { sequence?: string; at?: string } = {},
): JsonObject {
  const at = opts.at ?? stamp();
  const id = nextId(db, tenantId, opts.sequence ?? resource);
  const body: JsonObject = { ...fields, id, created_at: fields.created_at ?? stampToIso(at), updated_at: at, deleted_at: null };
  write(db, tenantId, resource, body);
  return body;
}

export function findDoc(db: Db, tenantId: number, resource: string, id: number, withDeleted = false): JsonObject | null {
  const row = stmt(db, `SELECT body FROM docs WHERE tenant_id = ? AND resource = ? AND id = ?${withDeleted ? '' : ' AND deleted_at IS NULL'}`)
    .get(tenantId, resource, id) as Row | undefined;
  return row ? parse(row) : null;
}

export function getDoc(db: Db, tenantId: number, resource: string, id: number): JsonObject {
  const doc = findDoc(db, tenantId, resource, id);
  if (!doc) throw notFound();
  return doc;
}

/** Merges fields into a live document; id and bookkeeping fields are the store's. */
export function updateDoc(db: Db, tenantId: number, resource: string, id: number, fields: JsonObject): JsonObject {
  const old = getDoc(db, tenantId, resource, id);
  const body: JsonObject = { ...old, ...fields, id, created_at: old.created_at, updated_at: stamp(), deleted_at: null };
  write(db, tenantId, resource, body);
  return body;
}

/** Soft delete: the row stays for `show_deleted` pulls and an entry joins the deletions feed. */
export function softDelete(db: Db, tenantId: number, resource: string, id: number, extra: JsonObject = {}): JsonObject {
  const old = getDoc(db, tenantId, resource, id);
  const at = stamp();
  const body: JsonObject = { ...old, ...extra, updated_at: at, deleted_at: at };
  write(db, tenantId, resource, body);
  stmt(db, 'INSERT INTO deletions (tenant_id, resource, resource_id, deleted_at) VALUES (?, ?, ?, ?)').run(
    tenantId, resource, id, at,
  );
  return body;
}

/** Removes a document that never reached the books (no deletions entry). */
export function purgeDoc(db: Db, tenantId: number, resource: string, id: number): void {
  stmt(db, 'DELETE FROM docs WHERE tenant_id = ? AND resource = ? AND id = ?').run(tenantId, resource, id);
}

export function listDocs(
  db: Db, tenantId: number, resource: string, query: URLSearchParams, opts: ListOptions = {},
): { page: Page<JsonObject>; sql: string; args: unknown[] } {
  const q = buildListSql(query, opts.defaultOrder ?? 'id DESC');
  const where = ['tenant_id = ?', 'resource = ?', ...q.where, ...(opts.extraWhere ?? [])];
  const args = [tenantId, resource, ...q.args, ...(opts.extraArgs ?? [])];
  const sql = where.join(' AND ');
  const { page, perPage } = pageParams(query, opts.defaultPerPage ?? 15);
  const total = (db.prepare(`SELECT COUNT(*) AS n FROM docs WHERE ${sql}`).get(...args) as { n: number }).n;
  const rows = db.prepare(`SELECT body FROM docs WHERE ${sql} ORDER BY ${q.order} LIMIT ? OFFSET ?`)
    .all(...args, perPage, (page - 1) * perPage) as Row[];
  return { page: makePage(rows.map(parse), total, page, perPage), sql, args };
}

/** Every live document of a resource (option lists, lookups); small resources only. */
export function allDocs(db: Db, tenantId: number, resource: string): JsonObject[] {
  return (
    stmt(db, 'SELECT body FROM docs WHERE tenant_id = ? AND resource = ? AND deleted_at IS NULL ORDER BY id')
      .all(tenantId, resource) as Row[]
  ).map(parse);
}
