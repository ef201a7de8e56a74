import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { apiClient, resetRefreshState } from './apiClient'
import { userHasPermission, parseAuthUser } from './authUser'
import { pageNavigation } from './navigation'
import { useSessionStore } from './session'
import { registerSessionResetHook } from './extensionPoints'
import { clearWorkspaceTabs } from '@app/tabs/workspaceTabs'
import { parseTenantId, storedTenantId } from './tenant'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { LoopbackServer } from '@shell/testing/loopbackServer'

// Wired as the composition root does.
registerSessionResetHook(clearWorkspaceTabs)

describe('tenant id', () => {
  it.each<[unknown, number | null]>([
    [12, 12],
    ['12', 12],
    ['abc', null],
    ['', null],
    [null, null],
    [Number.NaN, null],
  ])('%j gives %j', (value, expected) => {
    expect(parseTenantId(value)).toBe(expected)
  })

  it.each<[string | null, number | null]>([
    [JSON.stringify({ tenant_id: '12' }), 12],
    [JSON.stringify({ tenant_id: 'abc' }), null],
    ['{not json', null],
    [null, null],
  ])('stored user %s gives %j', (raw, expected) => {
    localStorage.clear()
    if (raw !== null) localStorage.setItem('auth_user', raw)
    expect(storedTenantId()).toBe(expected)
  })
})

describe('hasPermission', () => {
  const user = parseAuthUser({ id: 1, permissions: { 'sales.view': true, 'sales.edit': false } })
  it.each<[string, boolean]>([
    ['sales.view', true],
    ['sales.edit', false],
    ['sales.edit, sales.view', true],
    [' , ,sales.edit', false],
    ['', false],
  ])('%j → %s', (names, expected) => {
    expect(userHasPermission(user, names)).toBe(expected)
  })

  it('an owner has every permission; a user without a permissions object has none', () => {
    expect(userHasPermission(parseAuthUser({ id: 1, is_owner: true }), 'anything')).toBe(true)
    expect(userHasPermission(parseAuthUser({ id: 1 }), 'sales.view')).toBe(false)
    expect(userHasPermission(null, 'sales.view')).toBe(false)
  })
})

describe('session store against a loopback server', () => {
  let server: LoopbackServer
  beforeAll(async () => {
    server = await startLoopbackServer((_req, res) => sendJson(res, 200, {}))
  })
  afterAll(() => server.close())
  beforeEach(() => {
    setActivePinia(createPinia())
    localStorage.clear()
    sessionStorage.clear()
    server.setHandler((_req, res) => sendJson(res, 200, {}))
    server.seen.length = 0
    resetRefreshState()
    apiClient.defaults.baseURL = `${server.url}/api/`
    apiClient.defaults.adapter = 'http'
    vi.spyOn(pageNavigation, 'assign').mockImplementation(() => {})
  })

  const user = { id: 3, name: 'Asha', tenant_id: 7 }

  it.each<[string, number, unknown, Record<string, unknown>]>([
    ['session', 200, { token: 't1', refresh_token: 'r1', user }, { kind: 'signed-in' }],
    ['enveloped access_token', 200, { data: { access_token: 't1', user } }, { kind: 'signed-in' }],
    ['business choice', 200, { requires_tenant: true, matches: [{ id: 1, name: 'A' }] }, { kind: 'choose-tenant', matches: [{ id: 1, name: 'A' }] }],
    ['business choice (service form)', 200, { data: { requires_tenant: true, tenant_select_token: 's', matches: [{ tenant_id: 2, business_name: 'B' }] } }, { kind: 'choose-tenant', selectToken: 's', matches: [{ id: 2, name: 'B' }] }],
    ['code challenge', 200, { requires_otp: true, otp_session_token: 'o1' }, { kind: 'otp', challenge: { token: 'o1', channel: 'email', expiresIn: 300 } }],
    ['no tenant', 200, { token: 't1', user: { id: 3 } }, { kind: 'error', message: 'Invalid credentials. Please check your details and try again.' }],
    ['no token', 200, { user }, { kind: 'error', message: 'Invalid login response. Please try again.' }],
    ['too many sessions (list)', 403, { message: 'Too many', errors: { code: ['max_sessions_reached'] } }, { kind: 'too-many-sessions' }],
    ['too many sessions (text)', 429, { message: 'Too many', code: 'max_sessions_reached' }, { kind: 'too-many-sessions' }],
    ['server error', 500, { message: 'boom' }, { kind: 'error', message: 'Server error. Please try again later.' }],
    ['bad credentials', 401, { message: 'nope' }, { kind: 'error', message: 'Login failed. Please check your credentials.' }],
    ['validation', 422, { message: 'The email field is required.' }, { kind: 'error', message: 'The email field is required.' }],
    ['other without text', 418, {}, { kind: 'error', message: 'Login failed. Please check your credentials.' }],
  ])('login: %s', async (_label, status, body, expected) => {
    server.setHandler((_req, res) => sendJson(res, status, body))
    const session = useSessionStore()
    const outcome = await session.login({ email: 'a@b.c', password: 'pw' })
    expect(outcome).toMatchObject(expected)
    expect(session.isAuthenticated).toBe(expected.kind === 'signed-in')
    const sent = JSON.parse(server.seen[0].body) as Record<string, unknown>
    expect(sent).toEqual({ email: 'a@b.c', password: 'pw', device_name: 'Web Browser' })
  })

  it('the business choice and the one-time code go to their own calls and open the session', async () => {
    server.setHandler((_req, res) => sendJson(res, 200, { data: { token: 't1', refresh_token: 'r1', user } }))
    const session = useSessionStore()
    await expect(session.selectTenant(2, 'sel-1', { email: 'a', password: 'b' })).resolves.toEqual({ kind: 'signed-in' })
    await expect(session.selectTenant(2, null, { email: 'a', password: 'b' })).resolves.toEqual({ kind: 'signed-in' })
    await expect(session.verifyOtp('o1', '123456')).resolves.toEqual({ kind: 'signed-in' })
    expect(server.seen.map((r) => [r.path, JSON.parse(r.body) as unknown])).toEqual([
      ['/api/auth/tenant-select', { tenant_select_token: 'sel-1', tenant_id: 2, device_name: 'Web Browser' }],
      ['/api/auth/tenant-select', { email: 'a', password: 'b', tenant_id: 2, device_name: 'Web Browser' }],
      ['/api/auth/verify-otp', { otp_session_token: 'o1', otp: '123456' }],
    ])
    expect(session.isAuthenticated).toBe(true)
  })

  it('login: a network failure', async () => {
    const closed = await startLoopbackServer(() => {})
    await closed.close()
    apiClient.defaults.baseURL = `${closed.url}/api/`
    const outcome = await useSessionStore().login({ email: 'a', password: 'b' })
    expect(outcome).toEqual({ kind: 'error', message: 'Unable to connect. Please check your internet connection and try again.' })
  })

  it('a new tenant clears the workspace tabs; sign-out runs the reset hooks in order and clears storage', async () => {
    const session = useSessionStore()
    sessionStorage.setItem('workspace.tabs.list', '[]')
    session.setSession({ token: 't', refreshToken: null, user })
    expect(sessionStorage.getItem('workspace.tabs.list')).toBeNull()
    expect(localStorage.getItem('refresh_token')).toBe('')
    sessionStorage.setItem('workspace.tabs.list', '[]')
    session.setSession({ token: 't2', refreshToken: undefined, user })
    expect(sessionStorage.getItem('workspace.tabs.list')).toBe('[]')
    expect(localStorage.getItem('refresh_token')).toBe('')

    const order: string[] = []
    const off = [registerSessionResetHook(() => void order.push('a')), registerSessionResetHook(() => void order.push('b'))]
    await session.logout()
    off.forEach((f) => f())
    expect(order).toEqual(['a', 'b'])
    expect(server.seen.map((r) => [r.method, r.path])).toEqual([['POST', '/api/auth/logout']])
    expect(session.isAuthenticated).toBe(false)
    expect(['auth_token', 'refresh_token', 'auth_user'].map((k) => localStorage.getItem(k))).toEqual([null, null, null])
    expect(sessionStorage.getItem('workspace.tabs.list')).toBeNull()
    expect(apiClient.defaults.headers.common.Authorization).toBeUndefined()
  })

  it('initializeAuth restores a stored session and drops unreadable JSON', () => {
    localStorage.setItem('auth_token', 't')
    localStorage.setItem('auth_user', JSON.stringify(user))
    const session = useSessionStore()
    session.initializeAuth()
    expect(session.isAuthenticated).toBe(true)
    expect(apiClient.defaults.headers.common.Authorization).toBe('Bearer t')

    localStorage.setItem('auth_user', '{broken')
    setActivePinia(createPinia())
    const again = useSessionStore()
    again.initializeAuth()
    expect(again.isAuthenticated).toBe(false)
    expect(localStorage.getItem('auth_token')).toBeNull()
  })

  it('loadPermissions merges the known members of /auth/me and stores the time zone', async () => {
    server.setHandler((_req, res) =>
      sendJson(res, 200, {
        data: { app_timezone: 'Asia/Dubai', user: { permissions: { 'pos.use': true }, login_to: '18:00', name: 'ignored' } },
      }),
    )
    const session = useSessionStore()
    session.setSession({ token: 't', refreshToken: 'r', user })
    await session.loadPermissions()
    expect(server.seen[0].headers['x-tenant-id']).toBe('7')
    expect(session.hasPermission('pos.use')).toBe(true)
    const stored = JSON.parse(localStorage.getItem('auth_user') ?? '{}') as Record<string, unknown>
    expect(stored).toMatchObject({ name: 'Asha', login_to: '18:00', permissions: { 'pos.use': true } })
    expect(localStorage.getItem('app_timezone')).toBe('Asia/Dubai')
  })
})

describe('stored user record', () => {
  it('keeps unknown members, fills defaults and survives odd values', () => {
    expect(parseAuthUser({ id: 1, tenant_id: '4', business_name: 'Shop', permissions: ['x'], roles: 'admin', is_owner: 'yes' })).toEqual({
      id: 1,
      tenant_id: '4',
      business_name: 'Shop',
      name: '',
      email: '',
      phone: null,
      is_owner: false,
      permissions: null,
      roles: [],
      login_from: null,
      login_to: null,
    })
  })
})
