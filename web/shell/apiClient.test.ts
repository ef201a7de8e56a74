import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { AxiosHeaders } from 'axios'
import type { InternalAxiosRequestConfig } from 'axios'
import { apiClient, decorateRequest, resetRefreshState } from './apiClient'
import { useConnectionStore } from './connection'
import { pageNavigation } from './navigation'
import { setToastSink } from './toasts'
import type { ToastMessage } from './toasts'
import { installFakeBridge, removeBridge } from '@shell/testing/fakeBridge'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { LoopbackServer } from '@shell/testing/loopbackServer'

const OFFLINE_MESSAGE = 'You are offline. Creating, editing and deleting are disabled until you reconnect.'

let server: LoopbackServer

beforeAll(async () => {
  server = await startLoopbackServer((_req, res) => sendJson(res, 200, { data: {} }))
})
afterAll(() => server.close())

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  server.seen.length = 0
  resetRefreshState()
  apiClient.defaults.baseURL = `${server.url}/api/`
  apiClient.defaults.adapter = 'http'
  vi.spyOn(pageNavigation, 'assign').mockImplementation(() => {})
  document.head.innerHTML = ''
})
afterEach(() => {
  removeBridge()
  vi.spyOn(navigator, 'onLine', 'get').mockRestore()
})

function config(method: string, data?: unknown): InternalAxiosRequestConfig {
  return { method, url: 'x', data, headers: new AxiosHeaders({ 'Content-Type': 'application/json' }) }
}

function signIn(tenant: unknown = 7): void {
  localStorage.setItem('auth_token', 'old')
  localStorage.setItem('refresh_token', 'r1')
  localStorage.setItem('auth_user', JSON.stringify({ id: 1, tenant_id: tenant }))
}

describe('request decoration', () => {
  it('adds Authorization, X-Tenant-ID, X-CSRF-TOKEN and drops Content-Type for form data', () => {
    signIn('12')
    document.head.innerHTML = '<meta name="csrf-token" content="csrf-1">'
    const headers = decorateRequest(config('post', new FormData())).headers
    expect(headers.get('Authorization')).toBe('Bearer old')
    expect(headers.get('X-Tenant-ID')).toBe('12')
    expect(headers.get('X-CSRF-TOKEN')).toBe('csrf-1')
    expect(headers.has('Content-Type')).toBe(false)
  })

  it.each([
    ['no session', null, {}],
    ['empty tenant', '', { Authorization: 'Bearer old' }],
    ['null tenant', null, { Authorization: 'Bearer old' }],
  ])('leaves out what is not there (%s)', (label, tenant, expected) => {
    if (label !== 'no session') signIn(tenant)
    const headers = decorateRequest(config('get')).headers
    expect(headers.get('Authorization') ?? undefined).toBe((expected as Record<string, string>).Authorization)
    expect(headers.has('X-Tenant-ID')).toBe(false)
    expect(headers.has('X-CSRF-TOKEN')).toBe(false)
    expect(headers.get('Content-Type')).toBe('application/json')
  })

  it('refuses a desktop write while offline before decorating anything', () => {
    installFakeBridge()
    signIn()
    useConnectionStore().windowWentOffline()
    const cfg = config('PATCH')
    expect(() => decorateRequest(cfg)).toThrow(expect.objectContaining({ message: OFFLINE_MESSAGE, status: 0 }))
    expect(cfg.headers.has('Authorization')).toBe(false)
  })

  it.each([
    ['desktop, status offline, write', true, 'status', 'post', true],
    ['desktop, navigator offline, write', true, 'navigator', 'delete', true],
    ['desktop, offline, read', true, 'status', 'get', false],
    ['desktop, outage, write', true, 'outage', 'put', false],
    ['desktop, maintenance, write', true, 'maintenance', 'put', false],
    ['browser, offline, write', false, 'status', 'post', false],
  ])('offline refusal: %s', (_label, desktop, cause, method, refused) => {
    if (desktop) installFakeBridge()
    const connection = useConnectionStore()
    if (cause === 'status') connection.windowWentOffline()
    if (cause === 'outage' || cause === 'maintenance') connection.markDown(cause)
    if (cause === 'navigator') vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false)
    const attempt = () => decorateRequest(config(method as string))
    if (refused) expect(attempt).toThrow(OFFLINE_MESSAGE)
    else expect(attempt).not.toThrow()
  })

  it('sends nothing to the server for a refused write', async () => {
    installFakeBridge()
    useConnectionStore().windowWentOffline()
    await expect(apiClient.post('sales/invoices', {})).rejects.toEqual(
      expect.objectContaining({ message: OFFLINE_MESSAGE, status: 0 }),
    )
    expect(server.seen).toHaveLength(0)
  })
})

describe('status transitions from responses', () => {
  it('a 503 then network failures stays maintenance; a 409 turns stale', async () => {
    const connection = useConnectionStore()
    server.setHandler((_req, res) => sendJson(res, 503, { message: 'Down for maintenance' }))
    await expect(apiClient.get('a')).rejects.toEqual(expect.objectContaining({ status: 503, message: 'Down for maintenance' }))
    expect(connection.status).toBe('maintenance')

    server.setHandler((_req, res) => void res.destroy())
    const failure = await apiClient.get('b').catch((e: unknown) => e)
    expect(failure).toEqual(expect.objectContaining({ message: expect.any(String) }))
    expect((failure as { status?: number }).status).toBeUndefined()
    expect(connection.status).toBe('maintenance')

    server.setHandler((_req, res) => sendJson(res, 409, { message: 'Duplicate request' }))
    await expect(apiClient.post('c', {})).rejects.toEqual(expect.objectContaining({ status: 409 }))
    expect(connection.status).toBe('stale')

    server.setHandler((_req, res) => sendJson(res, 502, {}))
    await expect(apiClient.get('d')).rejects.toBeDefined()
    expect(connection.status).toBe('stale')
  })

  it.each([
    [502, 'outage'],
    [504, 'outage'],
    [422, 'up'],
    [403, 'up'],
  ])('a %i response leaves the status %s', async (status, expected) => {
    server.setHandler((_req, res) => sendJson(res, status, { message: 'm', errors: { name: ['required'] } }))
    const error = await apiClient.get('x').catch((e: unknown) => e)
    expect(error).toEqual(expect.objectContaining({ status, message: 'm' }))
    expect(useConnectionStore().status).toBe(expected)
  })

  it('a request cancelled by its caller does not move the status', async () => {
    server.setHandler(() => {})
    const controller = new AbortController()
    const pending = apiClient.get('slow', { signal: controller.signal })
    controller.abort()
    await expect(pending).rejects.toBeDefined()
    expect(useConnectionStore().status).toBe('up')
  })
})

describe('token refresh on 401', () => {
  function refreshingServer(opts: { refreshOk: boolean }) {
    let refreshes = 0
    const releaseFirst: Array<() => void> = []
    server.setHandler((req, res) => {
      if (req.path === '/api/auth/refresh') {
        refreshes += 1
        // Hold the refresh until both originals have failed, so the second one is parked.
        releaseFirst.push(() =>
          opts.refreshOk
            ? sendJson(res, 200, { data: { token: 'new', refresh_token: 'r2', user: { id: 1, tenant_id: 7 } } })
            : sendJson(res, 401, { message: 'Refresh token expired' }),
        )
        return
      }
      if (req.headers.authorization === 'Bearer new') return sendJson(res, 200, { data: { path: req.path } })
      sendJson(res, 401, { message: `Unauthenticated ${req.method}` })
    })
    return { refreshes: () => refreshes, release: () => releaseFirst.splice(0).forEach((f) => f()) }
  }

  async function untilSeen(count: number): Promise<void> {
    await vi.waitFor(() => expect(server.seen.length).toBeGreaterThanOrEqual(count))
  }

  it('two concurrent 401s cause one refresh; a parked GET is repeated, a parked PUT without key is rejected', async () => {
    signIn()
    const control = refreshingServer({ refreshOk: true })
    const first = apiClient.get('first')
    await untilSeen(2) // first + refresh
    const parkedGet = apiClient.get('parked')
    const parkedPut = apiClient.put('plain', {}).catch((e: unknown) => e)
    const parkedKeyed = apiClient.put('keyed', {}, { headers: { 'idempotency-key': 'k1' } })
    await untilSeen(5)
    control.release()

    await expect(first).resolves.toMatchObject({ data: { data: { path: '/api/first' } } })
    await expect(parkedGet).resolves.toMatchObject({ data: { data: { path: '/api/parked' } } })
    expect(await parkedPut).toEqual(expect.objectContaining({ status: 401, message: 'Unauthenticated PUT' }))
    await expect(parkedKeyed).resolves.toMatchObject({ data: { data: { path: '/api/keyed' } } })
    expect(control.refreshes()).toBe(1)
    expect(localStorage.getItem('auth_token')).toBe('new')
    expect(localStorage.getItem('refresh_token')).toBe('r2')
    expect(apiClient.defaults.headers.common.Authorization).toBe('Bearer new')
    expect(server.seen.filter((r) => r.path === '/api/plain')).toHaveLength(1)
  })

  it('a failed refresh rejects the parked requests with the first error and goes to /login', async () => {
    signIn()
    const control = refreshingServer({ refreshOk: false })
    const first = apiClient.get('first').catch((e: unknown) => e)
    await untilSeen(2)
    const parked = apiClient.post('second', {}, { headers: { 'Idempotency-Key': 'k' } }).catch((e: unknown) => e)
    await untilSeen(3)
    control.release()
    expect(await first).toEqual(expect.objectContaining({ status: 401, message: 'Unauthenticated GET' }))
    expect(await parked).toEqual(expect.objectContaining({ status: 401, message: 'Unauthenticated GET' }))
    expect(localStorage.getItem('auth_token')).toBeNull()
    expect(localStorage.getItem('auth_user')).toBeNull()
    expect(pageNavigation.assign).toHaveBeenCalledWith('/login')
  })

  it('a 401 from a path that only contains "/login" is refreshed like any other', async () => {
    signIn()
    const control = refreshingServer({ refreshOk: true })
    const history = apiClient.get('admin/login-history')
    await untilSeen(2)
    control.release()
    await expect(history).resolves.toMatchObject({ data: { data: { path: '/api/admin/login-history' } } })
    expect(control.refreshes()).toBe(1)
  })

  it('without a refresh token the session ends at once', async () => {
    signIn()
    localStorage.removeItem('refresh_token')
    server.setHandler((_req, res) => sendJson(res, 401, {}))
    await expect(apiClient.get('x')).rejects.toEqual(expect.objectContaining({ status: 401 }))
    expect(server.seen.map((r) => r.path)).toEqual(['/api/x'])
    expect(localStorage.getItem('auth_token')).toBeNull()
    expect(pageNavigation.assign).toHaveBeenCalledWith('/login')
  })

  it('a restricted-access code shows the toast, ends the session and goes to /login two seconds later', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] })
    try {
      signIn()
      const toasts: ToastMessage[] = []
      setToastSink((m) => toasts.push(m))
      server.setHandler((_req, res) => sendJson(res, 401, { message: 'Outside your login hours', code: 'login_hours_restricted' }))
      await expect(apiClient.get('x')).rejects.toEqual(expect.objectContaining({ status: 401 }))
      expect(toasts).toEqual([{ severity: 'error', summary: 'Access Restricted', detail: 'Outside your login hours', life: 8000 }])
      expect(localStorage.getItem('auth_token')).toBeNull()
      expect(server.seen.some((r) => r.path.includes('refresh'))).toBe(false)
      expect(pageNavigation.assign).not.toHaveBeenCalled()
      vi.advanceTimersByTime(2000)
      expect(pageNavigation.assign).toHaveBeenCalledWith('/login')
    } finally {
      setToastSink(null)
      vi.useRealTimers()
    }
  })
})
