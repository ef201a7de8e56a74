import type { Db } from '../store/db.js';
import { newToken, tokenHash } from './passwords.js';
import { now, stamp } from '../store/clock.js';

export interface Session {
  id: number;
  userId: number;
  tenantId: number;
}

export interface IssuedTokens {
  token: string;
  refresh_token: string;
  expires_in: number;
  token_type: 'Bearer';
}

let accessTtlSeconds = 900;
export const setAccessTtl = (seconds: number): void => {
  accessTtlSeconds = seconds;
};

export function activeSessionCount(db: Db, userId: number): number {
  return (db.prepare('SELECT COUNT(*) AS n FROM sessions WHERE user_id = ? AND revoked_at IS NULL').get(userId) as { n: number }).n;
}

export function revokeUserSessions(db: Db, userId: number): void {
  db.prepare('UPDATE sessions SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL').run(stamp(), userId);
}

export function openSession(db: Db, userId: number, tenantId: number, deviceName: string): IssuedTokens {
  const token = newToken();
  const refresh = newToken();
  db.prepare(
    `INSERT INTO sessions (user_id, tenant_id, device_name, access_hash, access_expires_at, refresh_hash, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?)`,
  ).run(userId, tenantId, deviceName, tokenHash(token), now().getTime() + accessTtlSeconds * 1000, tokenHash(refresh), stamp());
  return { token, refresh_token: refresh, expires_in: accessTtlSeconds, token_type: 'Bearer' };
}

export type AccessCheck = { ok: true; session: Session } | { ok: false; reason: 'missing' } | { ok: false; reason: 'expired'; session: Session };

export function checkAccess(db: Db, token: string): AccessCheck {
  const row = db
    .prepare('SELECT id, user_id, tenant_id, access_expires_at FROM sessions WHERE access_hash = ? AND revoked_at IS NULL')
    .get(tokenHash(token)) as { id: number; user_id: number; tenant_id: number; access_expires_at: number } | undefined;
  if (!row) return { ok: false, reason: 'missing' };
  const session = { id: row.id, userId: row.user_id, tenantId: row.tenant_id };
  if (row.access_expires_at <= now().getTime()) return { ok: false, reason: 'expired', session };
  return { ok: true, session };
}

/** Rotates both tokens of the session the refresh token belongs to; the old pair stops working. */
export function rotate(db: Db, refreshToken: string): { session: Session; tokens: IssuedTokens } | null {
  const row = db
    .prepare('SELECT id, user_id, tenant_id FROM sessions WHERE refresh_hash = ? AND revoked_at IS NULL')
    .get(tokenHash(refreshToken)) as { id: number; user_id: number; tenant_id: number } | undefined;
  if (!row) return null;
  const token = newToken();
  const refresh = newToken();
  db.prepare('UPDATE sessions SET access_hash = ?, access_expires_at = ?, refresh_hash = ? WHERE id = ?').run(
    tokenHash(token), now().getTime() + accessTtlSeconds * 1000, tokenHash(refresh), row.id,
  );
  return {
    session: { id: row.id, userId: row.user_id, tenantId: row.tenant_id },
    tokens: { token, refresh_token: refresh, expires_in: accessTtlSeconds, token_type: 'Bearer' },
  };
}

export function revokeSession(db: Db, id: number): void {
  db.prepare('UPDATE sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL').run(stamp(), id);
}

/** Makes every access token expire now (tests of the 401 → refresh path). */
export function expireAllAccessTokens(db: Db): void {
  db.prepare('UPDATE sessions SET access_expires_at = 0 WHERE revoked_at IS NULL').run();
}

export function listSessions(db: Db, userId: number): Array<Record<string, unknown>> {
  return db
    .prepare('SELECT id, device_name, created_at FROM sessions WHERE user_id = ? AND revoked_at IS NULL ORDER BY id')
    .all(userId) as Array<Record<string, unknown>>;
}
