import Database from 'better-sqlite3';
import { observeStamp } from './clock.js';

export type Db = Database.Database;

const SCHEMA = `
CREATE TABLE IF NOT EXISTS docs (
  tenant_id INTEGER NOT NULL,
  resource TEXT NOT NULL,
  id INTEGER NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT,
  doc_date TEXT,
  party_id INTEGER,
  warehouse_id INTEGER,
  amount REAL,
  search TEXT NOT NULL DEFAULT '',
  body TEXT NOT NULL,
  PRIMARY KEY (tenant_id, resource, id)
);
CREATE INDEX IF NOT EXISTS docs_sync ON docs (tenant_id, resource, updated_at, id);
CREATE INDEX IF NOT EXISTS docs_date ON docs (tenant_id, resource, doc_date);
CREATE TABLE IF NOT EXISTS deletions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tenant_id INTEGER NOT NULL,
  resource TEXT NOT NULL,
  resource_id INTEGER NOT NULL,
  deleted_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS deletions_sync ON deletions (tenant_id, deleted_at, id);
CREATE TABLE IF NOT EXISTS sequences (
  tenant_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  value INTEGER NOT NULL,
  PRIMARY KEY (tenant_id, name)
);
CREATE TABLE IF NOT EXISTS stock (
  tenant_id INTEGER NOT NULL,
  warehouse_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  current_stock REAL NOT NULL,
  threshold_qty REAL,
  PRIMARY KEY (tenant_id, warehouse_id, item_id)
);
CREATE TABLE IF NOT EXISTS settings (
  tenant_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  body TEXT NOT NULL,
  PRIMARY KEY (tenant_id, name)
);
CREATE TABLE IF NOT EXISTS idempotency (
  tenant_id INTEGER NOT NULL,
  key TEXT NOT NULL,
  method TEXT NOT NULL,
  path TEXT NOT NULL,
  status INTEGER NOT NULL,
  body TEXT NOT NULL,
  PRIMARY KEY (tenant_id, key, method, path)
);
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  profile TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS memberships (
  user_id INTEGER NOT NULL,
  tenant_id INTEGER NOT NULL,
  PRIMARY KEY (user_id, tenant_id)
);
CREATE TABLE IF NOT EXISTS tenants (
  id INTEGER PRIMARY KEY,
  business_name TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL,
  tenant_id INTEGER NOT NULL,
  device_name TEXT NOT NULL,
  access_hash TEXT NOT NULL,
  access_expires_at INTEGER NOT NULL,
  refresh_hash TEXT NOT NULL,
  created_at TEXT NOT NULL,
  revoked_at TEXT
);
CREATE INDEX IF NOT EXISTS sessions_access ON sessions (access_hash);
CREATE INDEX IF NOT EXISTS sessions_refresh ON sessions (refresh_hash);
CREATE TABLE IF NOT EXISTS challenges (
  token_hash TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  user_id INTEGER NOT NULL,
  device_name TEXT NOT NULL,
  expires_at INTEGER NOT NULL
);
`;

/** Opens (and creates) the service database; `:memory:` for a throw-away run. */
export function openDb(path: string): Db {
  const db = new Database(path);
  db.pragma('journal_mode = WAL');
  db.pragma('foreign_keys = ON');
  db.exec(SCHEMA);
  return db;
}

export const isSeeded = (db: Db): boolean =>
  (db.prepare('SELECT COUNT(*) AS n FROM tenants').get() as { n: number }).n > 0;

/** Keeps new write stamps after everything already stored. */
export function syncClockWithDb(db: Db): void {
  const row = db
    .prepare(
      `SELECT MAX(m) AS m FROM (SELECT MAX(updated_at) AS m FROM docs UNION ALL SELECT MAX(deleted_at) FROM deletions)`,
    )
    .get() as { m: string | null };
  observeStamp(row.m);
}

/** Next id of a named per-tenant sequence. */
export function nextId(db: Db, tenantId: number, name: string): number {
  const row = stmt(
      db,
      `INSERT INTO sequences (tenant_id, name, value) VALUES (?, ?, 1)
       ON CONFLICT (tenant_id, name) DO UPDATE SET value = value + 1 RETURNING value`,
    )
    .get(tenantId, name) as { value: number };
  return row.value;
}

const cache = new WeakMap<Db, Map<string, Database.Statement>>();

/** A prepared statement, compiled once per connection. */
export function stmt(db: Db, sql: string): Database.Statement {
  let m = cache.get(db);
  if (!m) cache.set(db, (m = new Map()));
  let s = m.get(sql);
  if (!s) m.set(sql, (s = db.prepare(sql)));
  return s;
}
