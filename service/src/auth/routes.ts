import type { Db } from '../store/db.js';
import type { Router } from '../http/router.js';
import { ok, type JsonObject, type RequestContext } from '../http/context.js';
import { HttpError, invalid } from '../http/errors.js';
import { verifyPassword, newToken, tokenHash } from './passwords.js';
import { findUserByEmail, findUser, userRecord, outsideLoginHours, businessName, APP_TIMEZONE, type User } from './users.js';
import { openSession, rotate, revokeSession, revokeUserSessions, activeSessionCount, listSessions } from './sessions.js';
import { now } from '../store/clock.js';

/** The fixed one-time code of the demo two-factor user (development fixture). */
export const DEV_OTP = '123456';
const CHALLENGE_SECONDS = 300;

const text = (v: unknown): string => (typeof v === 'string' ? v : '');

function loginHoursError(user: User): HttpError {
  return new HttpError(401, `You can sign in only between ${user.login_from?.slice(0, 5)} and ${user.login_to?.slice(0, 5)}.`, undefined, 'login_hours_restricted');
}

function newChallenge(db: Db, kind: 'otp' | 'tenant', user: User, device: string): string {
  const token = newToken();
  db.prepare('INSERT INTO challenges (token_hash, kind, user_id, device_name, expires_at) VALUES (?, ?, ?, ?, ?)').run(
    tokenHash(token), kind, user.id, device, now().getTime() + CHALLENGE_SECONDS * 1000,
  );
  return token;
}

function takeChallenge(db: Db, kind: string, token: string): { user: User; device: string } | null {
  const row = db.prepare('SELECT * FROM challenges WHERE token_hash = ? AND kind = ?').get(tokenHash(token), kind) as
    | { user_id: number; device_name: string; expires_at: number }
    | undefined;
  if (!row || row.expires_at <= now().getTime()) return null;
  const user = findUser(db, row.user_id);
  return user ? { user, device: row.device_name } : null;
}

const dropChallenge = (db: Db, token: string): void => {
  db.prepare('DELETE FROM challenges WHERE token_hash = ?').run(tokenHash(token));
};

/** Opens a session after every check has passed, honouring the user's session limit. */
function signIn(db: Db, user: User, tenantId: number, device: string, revokeOthers: boolean): JsonObject {
  if (outsideLoginHours(user, now())) throw loginHoursError(user);
  if (user.max_sessions !== null && activeSessionCount(db, user.id) >= user.max_sessions) {
    if (!revokeOthers) {
      throw new HttpError(403, 'You are signed in on too many devices. Sign out elsewhere or sign out the other sessions.', undefined, 'max_sessions_reached');
    }
    revokeUserSessions(db, user.id);
  }
  const tokens = openSession(db, user.id, tenantId, device);
  return { ...tokens, user: userRecord(db, user, tenantId) } as JsonObject;
}

function login(db: Db, ctx: RequestContext) {
  const email = text(ctx.body.email ?? ctx.body.login ?? ctx.body.identity).trim();
  const password = text(ctx.body.password);
  const errors: Record<string, string[]> = {};
  if (!email) errors.email = ['The email field is required.'];
  if (!password) errors.password = ['The password field is required.'];
  if (Object.keys(errors).length) throw invalid(errors);
  const user = findUserByEmail(db, email);
  if (!user || !verifyPassword(password, user.password_hash)) {
    throw new HttpError(401, 'These credentials do not match our records.', undefined, 'invalid_credentials');
  }
  const device = text(ctx.body.device_name) || 'Web Browser';
  const revokeOthers = ctx.body.revoke_others === true || ctx.body.revoke_others === 1;
  const asked = Number(ctx.body.tenant_id);
  if (user.tenantIds.length > 1 && !user.tenantIds.includes(asked)) {
    return ok({
      requires_tenant: true,
      tenant_select_token: newChallenge(db, 'tenant', user, device),
      matches: user.tenantIds.map((id) => ({ tenant_id: id, business_name: businessName(db, id) })),
    });
  }
  const tenantId = user.tenantIds.includes(asked) ? asked : user.tenantIds[0];
  if (user.two_factor_enabled) {
    if (outsideLoginHours(user, now())) throw loginHoursError(user);
    return ok({ requires_otp: true, otp_session_token: newChallenge(db, 'otp', user, device), channel: 'email', expires_in: CHALLENGE_SECONDS });
  }
  return ok(signIn(db, user, tenantId, device, revokeOthers));
}

function tenantSelect(db: Db, ctx: RequestContext) {
  const token = text(ctx.body.tenant_select_token);
  const tenantId = Number(ctx.body.tenant_id);
  let user: User | null = null;
  let device = text(ctx.body.device_name) || 'Web Browser';
  if (token) {
    const c = takeChallenge(db, 'tenant', token);
    if (!c) throw new HttpError(401, 'The business selection has expired. Please sign in again.', undefined, 'selection_expired');
    user = c.user;
    device = c.device;
  } else {
    const found = findUserByEmail(db, text(ctx.body.email));
    if (found && verifyPassword(text(ctx.body.password), found.password_hash)) user = found;
    if (!user) throw new HttpError(401, 'These credentials do not match our records.', undefined, 'invalid_credentials');
  }
  if (!user.tenantIds.includes(tenantId)) throw invalid({ tenant_id: ['Choose one of your businesses.'] });
  const answer = signIn(db, user, tenantId, device, ctx.body.revoke_others === true);
  if (token) dropChallenge(db, token);
  return ok(answer);
}

function verifyOtp(db: Db, ctx: RequestContext) {
  const token = text(ctx.body.otp_session_token ?? ctx.body.token);
  const code = text(ctx.body.otp ?? ctx.body.code).trim();
  const c = takeChallenge(db, 'otp', token);
  if (!c) throw new HttpError(401, 'The code has expired. Please sign in again.', undefined, 'otp_expired');
  if (code !== DEV_OTP) throw invalid({ otp: ['The code is not correct.'] });
  const answer = signIn(db, c.user, c.user.tenantIds[0], c.device, ctx.body.revoke_others === true);
  dropChallenge(db, token);
  return ok(answer);
}

function refresh(db: Db, ctx: RequestContext) {
  const rotated = rotate(db, text(ctx.body.refresh_token));
  if (!rotated) throw new HttpError(401, 'Your session has ended. Please sign in again.', undefined, 'refresh_invalid');
  const user = findUser(db, rotated.session.userId);
  if (!user) throw new HttpError(401, 'Your session has ended. Please sign in again.');
  if (outsideLoginHours(user, now())) {
    revokeSession(db, rotated.session.id);
    throw loginHoursError(user);
  }
  return ok({ ...rotated.tokens, user: userRecord(db, user, rotated.session.tenantId) });
}

function currentUser(db: Db, ctx: RequestContext): User {
  const user = ctx.session ? findUser(db, ctx.session.userId) : null;
  if (!user) throw new HttpError(401, 'Unauthenticated.');
  return user;
}

function preferencesKey(ctx: RequestContext): string {
  return `preferences:${ctx.session?.userId}`;
}

// Shortcut overrides map an action id to a key combination ("" disables it); anything else is refused, not stored.
function checkPreferences(body: JsonObject): JsonObject {
  const shortcuts = body.shortcuts;
  if (shortcuts === undefined) return body;
  const valid = shortcuts !== null && typeof shortcuts === 'object' && !Array.isArray(shortcuts) &&
    Object.values(shortcuts).every((combo) => typeof combo === 'string' && combo.length <= 64);
  if (!valid) throw invalid({ shortcuts: ['The shortcuts must map each action to a key combination.'] });
  return body;
}

export function registerAuthRoutes(router: Router, db: Db, settings: { get(t: number, n: string): JsonObject; put(t: number, n: string, v: JsonObject): JsonObject }): void {
  router
    .add('POST', 'login', (ctx) => login(db, ctx), { public: true })
    .add('POST', 'auth/tenant-select', (ctx) => tenantSelect(db, ctx), { public: true })
    .add('POST', 'auth/verify-otp', (ctx) => verifyOtp(db, ctx), { public: true })
    .add('POST', 'auth/verify-2fa', (ctx) => verifyOtp(db, ctx), { public: true })
    .add('POST', 'auth/send-otp', () => ok({ sent: true, channel: 'email', expires_in: CHALLENGE_SECONDS }), { public: true })
    .add('POST', 'auth/refresh', (ctx) => refresh(db, ctx), { public: true })
    // Signed-out pages: the demo has no mail, invitations or single sign-on partner.
    .add('POST', 'auth/lookup-identity', (ctx) => ok({ identity_type: /^\+?\d{10,13}$/.test(text(ctx.body.identity ?? ctx.body.email).trim()) ? 'phone' : 'email' }), { public: true })
    .add('POST', 'marketing/users/password/forgot', () => ok({ message: 'If the account exists, a reset link has been sent.' }), { public: true })
    .add('POST', 'marketing/users/password/reset', () => { throw invalid({ token: ['This password reset link is invalid or has expired.'] }); }, { public: true })
    .add('POST', 'auth/invite/verify-token', () => { throw invalid({ token: ['This invitation is invalid or has expired.'] }); }, { public: true })
    .add('POST', 'auth/invite/set-password', () => { throw invalid({ token: ['This invitation is invalid or has expired.'] }); }, { public: true })
    .add('POST', 'marketing/sso/exchange-token', () => { throw new HttpError(401, 'SSO token exchange failed.', undefined, 'sso_failed'); }, { public: true })
    .add('GET', 'auth/me', (ctx) => {
      const user = currentUser(db, ctx);
      return ok({ user: userRecord(db, user, ctx.session!.tenantId), app_timezone: APP_TIMEZONE });
    })
    .add('POST', 'auth/logout', (ctx) => {
      revokeSession(db, ctx.session!.id);
      return ok({ message: 'Signed out.' });
    })
    .add('GET', 'auth/profile', (ctx) => ok(userRecord(db, currentUser(db, ctx), ctx.session!.tenantId)))
    .add('GET', 'auth/preferences', (ctx) => ok(settings.get(ctx.session!.tenantId, preferencesKey(ctx))))
    .add('PUT', 'auth/preferences', (ctx) => ok(settings.put(ctx.session!.tenantId, preferencesKey(ctx), checkPreferences(ctx.body))))
    .add('GET', 'auth/sessions', (ctx) =>
      ok(listSessions(db, ctx.session!.userId).map((s) => ({ ...s, is_current: s.id === ctx.session!.id }))))
    .add('DELETE', 'auth/sessions', (ctx) => {
      for (const s of listSessions(db, ctx.session!.userId)) if (s.id !== ctx.session!.id) revokeSession(db, Number(s.id));
      return ok({ message: 'Other sessions signed out.' });
    })
    .add('DELETE', 'auth/sessions/:n', (ctx) => {
      const mine = listSessions(db, ctx.session!.userId).some((s) => s.id === Number(ctx.params[0]));
      if (!mine) throw new HttpError(404, 'Session not found.');
      revokeSession(db, Number(ctx.params[0]));
      return ok({ message: 'Session signed out.' });
    });
}
