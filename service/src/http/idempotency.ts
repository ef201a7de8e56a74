import type { Db } from '../store/db.js';

export interface StoredAnswer {
  status: number;
  body: string;
}

/**
 * Answers of writes sent with an Idempotency-Key, per tenant, key, method and path: the same key
 * may carry an update and then a finalize of the same draft. Only successful answers are kept, so
 * a request refused for bad input can be corrected and sent again under its key.
 */
export function findAnswer(db: Db, tenantId: number, key: string, method: string, path: string): StoredAnswer | null {
  return (
    (db
      .prepare('SELECT status, body FROM idempotency WHERE tenant_id = ? AND key = ? AND method = ? AND path = ?')
      .get(tenantId, key, method, path) as StoredAnswer | undefined) ?? null
  );
}

export function keepAnswer(db: Db, tenantId: number, key: string, method: string, path: string, answer: StoredAnswer): void {
  db.prepare('INSERT INTO idempotency (tenant_id, key, method, path, status, body) VALUES (?, ?, ?, ?, ?, ?)').run(
    tenantId, key, method, path, answer.status, answer.body,
  );
}
