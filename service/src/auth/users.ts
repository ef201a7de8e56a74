import type { Db } from '../store/db.js';
import { ROLE_PERMISSIONS, permissionObject } from './permissions.js';

/** A demo user's stored profile (besides email and password). */
export interface UserProfile {
  name: string;
  phone: string | null;
  role: keyof typeof ROLE_PERMISSIONS;
  back_date_limit: number | null;
  future_date_limit: number | null;
  login_from: string | null;
  login_to: string | null;
  two_factor_enabled: boolean;
  max_sessions: number | null;
}

export interface User extends UserProfile {
  id: number;
  email: string;
  password_hash: string;
  tenantIds: number[];
}

export const APP_TIMEZONE = 'Asia/Kolkata';

export function findUserByEmail(db: Db, email: string): User | null {
  const row = db.prepare('SELECT * FROM users WHERE email = ? COLLATE NOCASE').get(email.trim()) as
    | { id: number; email: string; password_hash: string; profile: string }
    | undefined;
  return row ? hydrate(db, row) : null;
}

export function findUser(db: Db, id: number): User | null {
  const row = db.prepare('SELECT * FROM users WHERE id = ?').get(id) as
    | { id: number; email: string; password_hash: string; profile: string }
    | undefined;
  return row ? hydrate(db, row) : null;
}

function hydrate(db: Db, row: { id: number; email: string; password_hash: string; profile: string }): User {
  const tenantIds = (
    db.prepare('SELECT tenant_id FROM memberships WHERE user_id = ? ORDER BY tenant_id').all(row.id) as { tenant_id: number }[]
  ).map((r) => r.tenant_id);
  return { ...(JSON.parse(row.profile) as UserProfile), id: row.id, email: row.email, password_hash: row.password_hash, tenantIds };
}

export const businessName = (db: Db, tenantId: number): string =>
  (db.prepare('SELECT business_name FROM tenants WHERE id = ?').get(tenantId) as { business_name: string } | undefined)
    ?.business_name ?? '';

/** The signed-in user record the web UI keeps. */
export function userRecord(db: Db, user: User, tenantId: number): Record<string, unknown> {
  const isOwner = user.role === 'owner';
  return {
    id: user.id,
    name: user.name,
    email: user.email,
    phone: user.phone,
    is_owner: isOwner,
    permissions: permissionObject(ROLE_PERMISSIONS[user.role] ?? []),
    tenant_id: tenantId,
    roles: [{ id: 0, name: user.role }],
    back_date_limit: user.back_date_limit,
    future_date_limit: user.future_date_limit,
    login_from: user.login_from,
    login_to: user.login_to,
    business_name: businessName(db, tenantId),
    two_factor_enabled: user.two_factor_enabled,
    preferred_otp_channel: 'email',
  };
}

/** Minutes since midnight in the app time zone. */
function localMinutes(at: Date): number {
  const [h, m] = new Intl.DateTimeFormat('en-GB', { timeZone: APP_TIMEZONE, hour: '2-digit', minute: '2-digit', hourCycle: 'h23' })
    .format(at)
    .split(':')
    .map(Number);
  return h * 60 + m;
}

const minutesOf = (hhmm: string): number => Number(hhmm.slice(0, 2)) * 60 + Number(hhmm.slice(3, 5));

/** True when a non-owner with login hours is outside them at `at`. */
export function outsideLoginHours(user: User, at: Date): boolean {
  if (user.role === 'owner' || !user.login_from || !user.login_to) return false;
  const t = localMinutes(at);
  const from = minutesOf(user.login_from);
  const to = minutesOf(user.login_to);
  return from <= to ? t < from || t >= to : t < from && t >= to;
}
