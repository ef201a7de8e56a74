import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import type { RunningService } from '../src/app.js';
import { Client, PASSWORD, control, startTestService } from './helpers.js';
import { DEV_OTP } from '../src/auth/routes.js';

describe('sign-in outcomes and access checks', () => {
  let service: RunningService;
  const client = (): Client => new Client(service.apiUrl);

  before(async () => {
    service = await startTestService();
  });
  after(() => service.close());

  it('refuses a wrong password and signs a plain user in with token, refresh token and user record', async () => {
    const wrong = await client().call('POST', 'login', { body: { email: 'owner@merova.test', password: 'nope' } });
    assert.equal(wrong.status, 401);
    const c = client();
    const ok = await c.login('cashier@merova.test');
    assert.equal(ok.status, 200);
    const user = ok.body.data.user;
    assert.equal(user.tenant_id, 1);
    assert.equal(user.is_owner, false);
    assert.equal(user.permissions['pos.create'], true);
    assert.equal(user.permissions['purchase_invoices.view'], undefined);
  });

  it('asks a user of two businesses to pick one, then signs in to the chosen one', async () => {
    const c = client();
    const first = await c.call('POST', 'login', { body: { email: 'multi@merova.test', password: PASSWORD } });
    assert.equal(first.body.data.requires_tenant, true);
    assert.deepEqual(first.body.data.matches.map((m: { tenant_id: number }) => m.tenant_id), [1, 2]);
    assert.equal(first.body.data.token, undefined);
    const chosen = await c.call('POST', 'auth/tenant-select', { body: { tenant_select_token: first.body.data.tenant_select_token, tenant_id: 2 } });
    assert.equal(chosen.status, 200);
    assert.equal(chosen.body.data.user.tenant_id, 2);
    c.token = chosen.body.data.token;
    c.tenant = '2';
    assert.equal((await c.get('auth/me')).body.data.user.business_name, 'Ganesh Mobile Accessories');
    c.tenant = '1';
    assert.equal((await c.get('master/items')).status, 403, 'a session is bound to its business');
  });

  it('challenges a two-factor user for the one-time code', async () => {
    const c = client();
    const first = await c.call('POST', 'login', { body: { email: 'otp@merova.test', password: PASSWORD } });
    assert.equal(first.body.data.requires_otp, true);
    assert.equal(typeof first.body.data.otp_session_token, 'string');
    const wrong = await c.call('POST', 'auth/verify-otp', { body: { otp_session_token: first.body.data.otp_session_token, otp: '000000' } });
    assert.equal(wrong.status, 422);
    const right = await c.call('POST', 'auth/verify-otp', { body: { otp_session_token: first.body.data.otp_session_token, otp: DEV_OTP } });
    assert.equal(right.status, 200);
    assert.ok(right.body.data.token);
    const again = await c.call('POST', 'auth/verify-otp', { body: { otp_session_token: first.body.data.otp_session_token, otp: DEV_OTP } });
    assert.equal(again.status, 401, 'a challenge is used once');
  });

  it('answers max_sessions_reached until the other sessions are signed out', async () => {
    const c = client();
    const refused = await c.login('busy@merova.test');
    assert.equal(refused.status, 403);
    assert.equal(refused.body.code, 'max_sessions_reached');
    const taken = await c.call('POST', 'login', { body: { email: 'busy@merova.test', password: PASSWORD, revoke_others: true } });
    assert.equal(taken.status, 200);
  });

  it('enforces login hours at sign-in and on every call', async () => {
    const c = client();
    await control(service, 'POST', 'clock', { now: '2026-06-01T06:00:00Z' }); // 11:30 in India
    assert.equal((await c.login('shift@merova.test')).status, 200);
    await control(service, 'POST', 'clock', { now: '2026-06-01T17:00:00Z' }); // 22:30 in India
    try {
      const call = await c.get('master/parties');
      assert.equal(call.status, 401);
      assert.equal(call.body.code, 'login_hours_restricted');
      const again = await client().login('shift@merova.test');
      assert.equal(again.body.code, 'login_hours_restricted');
      assert.equal((await client().login('owner@merova.test')).status, 200, 'owners have no hours');
    } finally {
      await control(service, 'POST', 'clock', { now: null });
    }
  });

  it('checks bearer token, tenant header and permission on business calls', async () => {
    const c = client();
    await c.login('cashier@merova.test');
    const cases: Array<[string, Partial<Client>, string, number]> = [
      ['no token', { token: '' }, 'master/parties', 401],
      ['unknown token', { token: 'x' }, 'master/parties', 401],
      ['no tenant header', { tenant: '' }, 'master/parties', 400],
      ['other tenant', { tenant: '2' }, 'master/parties', 403],
      ['outside the role', {}, 'purchase/invoices', 403],
      ['inside the role', {}, 'sales/pos-invoices/options', 200],
      ['the shop\'s totals without dashboard.view', {}, 'dashboard/stats', 403],
    ];
    for (const [name, patch, path, status] of cases) {
      const probe = Object.assign(new Client(service.apiUrl), { token: c.token, tenant: c.tenant }, patch);
      assert.equal((await probe.get(path)).status, status, name);
    }
    assert.equal((await client().get('health')).status, 200, 'health needs no sign-in');
    const accountant = client();
    await accountant.login('accountant@merova.test');
    assert.equal((await accountant.get('dashboard/stats')).status, 200, 'dashboard.view opens the totals');
    const owner = client();
    await owner.login('owner@merova.test');
    assert.equal((await owner.get('dashboard/stats')).status, 200, 'an owner passes every check');
  });

  it('keeps each user\'s shortcut overrides in the preferences and refuses malformed ones', async () => {
    const owner = client();
    await owner.login('owner@merova.test');
    const cashier = client();
    await cashier.login('cashier@merova.test');
    const put = await owner.call('PUT', 'auth/preferences', { body: { shortcuts: { 'go-items': 'Alt+I', 'quotation-new': '' } } });
    assert.equal(put.status, 200);
    assert.deepEqual(put.body.data.shortcuts, { 'go-items': 'Alt+I', 'quotation-new': '' });
    // A later save replaces the whole map: a reset binding is gone, not merged back.
    await owner.call('PUT', 'auth/preferences', { body: { shortcuts: { help: 'F10' } } });
    assert.deepEqual((await owner.get('auth/preferences')).body.data.shortcuts, { help: 'F10' });
    assert.equal((await cashier.get('auth/preferences')).body.data.shortcuts, undefined, 'preferences are per user');
    for (const bad of [['F2'], 'F2', { help: 7 }, null]) {
      const refused = await owner.call('PUT', 'auth/preferences', { body: { shortcuts: bad } });
      assert.equal(refused.status, 422, JSON.stringify(bad));
    }
    assert.deepEqual((await owner.get('auth/preferences')).body.data.shortcuts, { help: 'F10' }, 'a refused save changes nothing');
  });

  it('signs out: the token stops working', async () => {
    const c = client();
    await c.login('accountant@merova.test');
    assert.equal((await c.call('POST', 'auth/logout')).status, 200);
    assert.equal((await c.get('auth/me')).status, 401);
  });
});
