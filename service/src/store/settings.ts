import { stmt, type Db } from './db.js';
import type { JsonObject } from '../http/context.js';

/** Named JSON settings documents per tenant (admin settings, print settings, preferences…). */
export class SettingsStore {
  constructor(private readonly db: Db, private readonly defaults: (name: string) => JsonObject = () => ({})) {}

  get(tenantId: number, name: string): JsonObject {
    const row = stmt(this.db, 'SELECT body FROM settings WHERE tenant_id = ? AND name = ?').get(tenantId, name) as
      | { body: string }
      | undefined;
    // Fields added to a section after it was first saved still answer their defaults.
    return { ...this.defaults(name), ...(row ? (JSON.parse(row.body) as JsonObject) : {}) };
  }

  /** Merges the given fields into the stored document and returns the result. */
  put(tenantId: number, name: string, fields: JsonObject): JsonObject {
    const merged = { ...this.get(tenantId, name), ...fields };
    stmt(this.db, 'INSERT INTO settings (tenant_id, name, body) VALUES (?, ?, ?) ON CONFLICT (tenant_id, name) DO UPDATE SET body = excluded.body')
      .run(tenantId, name, JSON.stringify(merged));
    return merged;
  }

  has(tenantId: number, name: string): boolean {
    return stmt(this.db, 'SELECT 1 FROM settings WHERE tenant_id = ? AND name = ?').get(tenantId, name) !== undefined;
  }
}
