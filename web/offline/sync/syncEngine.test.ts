import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import type { ServerResponse } from 'node:http'
import { apiClient } from '@shell/apiClient'
import { removeBridge } from '@shell/testing/fakeBridge'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { LoopbackServer, SeenRequest } from '@shell/testing/loopbackServer'
import { installStoreDouble } from '../testing/storeDouble'
import { financialYearFloor } from './syncMath'
import { pullDeletions, pullResource, syncEngine } from './syncEngine'

let server: LoopbackServer
// Per path: the answers to give, in order; a number is an HTTP error status.
let script: Map<string, Array<unknown[] | number | unknown>>

function answer(req: SeenRequest, res: ServerResponse): void {
  const path = new URL(req.path, 'http://x').pathname.replace(/^\/api\//, '')
  const next = script.get(path)?.shift()
  if (typeof next === 'number') return sendJson(res, next, { message: `status ${next}` })
  if (next === undefined) return sendJson(res, 200, { data: path === 'sync/deletions' ? [] : { data: [] } })
  if (path === 'sync/deletions') return sendJson(res, 200, { data: next })
  sendJson(res, 200, Array.isArray(next) ? { data: { data: next, total: 0 } } : next)
}

const records = (from: number, count: number, stamp = 'T') =>
  Array.from({ length: count }, (_v, i) => ({ id: from + i, updated_at: `${stamp}${String(from + i).padStart(5, '0')}` }))

const requests = (path: string) =>
  server.seen
    .map((r) => new URL(r.path, 'http://x'))
    .filter((u) => u.pathname === `/api/${path}`)
    .map((u) => Object.fromEntries(u.searchParams))

beforeAll(async () => {
  server = await startLoopbackServer(answer)
})
afterAll(() => server.close())

beforeEach(() => {
  setActivePinia(createPinia())
  script = new Map()
  server.setHandler(answer)
  server.seen.length = 0
  apiClient.defaults.baseURL = `${server.url}/api/`
  apiClient.defaults.adapter = 'http'
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})
afterEach(() => {
  syncEngine.stop()
  removeBridge()
  vi.useRealTimers()
})

const FLOOR = '2024-04-01'

describe('pull of one resource', () => {
  it('seeds with the floor on every page, stores each page before its cursor, ends on a short page', async () => {
    const store = installStoreDouble()
    script.set('master/items', [records(1, 500), records(501, 499)])
    expect(await pullResource(1, 'master/items', FLOOR)).toBe(999)

    expect(requests('master/items')).toEqual([
      { per_page: '500', show_deleted: '1', updated_since: '1970-01-01 00:00:00', updated_since_id: '0', date_from: FLOOR },
      { per_page: '500', show_deleted: '1', updated_since: 'T00500', updated_since_id: '500', date_from: FLOOR },
    ])
    // Each cursor write follows the upsert of its own page.
    expect(store.calls.map((c) => c.cmd)).toEqual(['store_meta_get', 'store_bulk_upsert', 'store_meta_set', 'store_bulk_upsert', 'store_meta_set'])
    expect(store.commands('store_meta_set')[1]).toEqual({
      tenantId: 1,
      resource: 'master/items',
      lastUpdatedAt: 'T00999',
      lastId: 999,
      seededFyFloor: FLOOR,
      lastSyncedAt: expect.stringMatching(/^\d{4}-\d\d-\d\dT.*Z$/),
    })
    expect(store.rows.get('master/items')?.size).toBe(999)

    // A later pull starts after the cursor, without the floor, and leaves the stored floor alone.
    server.seen.length = 0
    script.set('master/items', [[{ id: 7, name: 'changed' }]])
    expect(await pullResource(1, 'master/items', '2025-04-01')).toBe(1)
    expect(requests('master/items')).toEqual([{ per_page: '500', show_deleted: '1', updated_since: 'T00999', updated_since_id: '999' }])
    const last = store.commands('store_meta_set').at(-1)
    expect(last).not.toHaveProperty('seededFyFloor')
    // The row had no updated_at: the time stays, the id moves.
    expect(store.meta.get('master/items')).toMatchObject({ lastUpdatedAt: 'T00999', lastId: 7, seededFyFloor: FLOOR })
  })

  it('a page of exactly 500 asks for the next one; an empty page ends the pull', async () => {
    installStoreDouble()
    script.set('master/parties', [records(1, 500)])
    expect(await pullResource(1, 'master/parties', FLOOR)).toBe(500)
    expect(requests('master/parties')).toHaveLength(2)
  })

  it.each<[string, (store: ReturnType<typeof installStoreDouble>) => void, unknown]>([
    ['the server fails the second page', () => script.set('sales/invoices', [records(1, 500), 503]), undefined],
    ['the store refuses the second page', (s) => s.fail.set('store_bulk_upsert', (a) => ((a?.rows as unknown[]).length === 3 ? 'disk full' : null)), undefined],
    ['an answer without a row list', () => script.set('sales/invoices', [records(1, 500), { data: { total: 3 } }]), undefined],
  ])('%s: the pull fails and the cursor stays at the first page', async (_label, setUp) => {
    const store = installStoreDouble()
    script.set('sales/invoices', [records(1, 500), records(501, 3)])
    setUp(store)
    await expect(pullResource(1, 'sales/invoices', FLOOR)).rejects.toBeTruthy()
    expect(store.commands('store_meta_set')).toHaveLength(1)
    expect(store.meta.get('sales/invoices')).toMatchObject({ lastUpdatedAt: 'T00500', lastId: 500 })
  })
})

describe('the next page while this one is stored', () => {
  it('is asked for before the store has answered; a store that refuses this page leaves the cursor where it was', async () => {
    const store = installStoreDouble()
    script.set('sales/invoices', [records(1, 500), records(501, 3)])
    store.fail.set('store_bulk_upsert', () => 'disk full')
    await expect(pullResource(1, 'sales/invoices', FLOOR)).rejects.toBeTruthy()
    await vi.waitFor(() => expect(requests('sales/invoices')).toHaveLength(2))
    expect(requests('sales/invoices')[1]).toMatchObject({ updated_since: 'T00500', updated_since_id: '500' })
    expect(store.commands('store_meta_set')).toHaveLength(0)
    expect(store.rows.get('sales/invoices')?.size ?? 0).toBe(0)
  })
})

describe('deletions feed', () => {
  const feed = [
    { id: 1, resource: 'sales/invoices', resource_id: 10, deleted_at: 'D1' },
    { id: 2, resource: 'master/items', resource_id: 20, deleted_at: 'D2' },
    { id: 3, resource: 'sales/invoices', resource_id: 11, deleted_at: 'D3' },
  ]

  it('applies one hard-deletion call per resource and stores the cursor', async () => {
    const store = installStoreDouble()
    script.set('sync/deletions', [feed])
    await pullDeletions(1)
    expect(requests('sync/deletions')).toEqual([{ per_page: '500', updated_since_id: '0' }])
    expect(store.commands('store_apply_deletions')).toEqual([
      { tenantId: 1, resource: 'sales/invoices', deletions: [{ id: 10, hard: true }, { id: 11, hard: true }] },
      { tenantId: 1, resource: 'master/items', deletions: [{ id: 20, hard: true }] },
    ])
    expect(store.meta.get('__deletions__')).toMatchObject({ lastUpdatedAt: 'D3', lastId: 3, seededFyFloor: null })

    server.seen.length = 0
    await pullDeletions(1)
    expect(requests('sync/deletions')).toEqual([{ per_page: '500', updated_since_id: '3', updated_since: 'D3' }])
  })

  it('a failing group leaves the others applied and the cursor where it was', async () => {
    const store = installStoreDouble()
    store.fail.set('store_apply_deletions', (a) => (a?.resource === 'sales/invoices' ? 'database is locked' : null))
    script.set('sync/deletions', [feed])
    await pullDeletions(1)
    expect(store.commands('store_apply_deletions').map((a) => a.resource)).toEqual(['sales/invoices', 'master/items'])
    expect(store.meta.has('__deletions__')).toBe(false)
  })
})

describe('runs', () => {
  it('pulls in registry order, goes on after a failed resource, then the deletions; counts what was pulled', async () => {
    const store = installStoreDouble()
    script.set('sales/invoices', [records(1, 2)])
    script.set('purchase/invoices', [503])
    script.set('master/items', [records(1, 4)])
    const floor = financialYearFloor(new Date())
    await syncEngine.runOnce(1)
    const order = server.seen.map((r) => new URL(r.path, 'http://x').pathname)
    expect(order).toEqual(['/api/sales/invoices', '/api/purchase/invoices', '/api/master/parties', '/api/master/items', '/api/sync/deletions'])
    expect(requests('sales/invoices')[0].date_from).toBe(floor)
    expect(syncEngine.progress['sales/invoices']).toEqual({ status: 'done', pulled: 2 })
    expect(syncEngine.progress['purchase/invoices']).toEqual({ status: 'error', pulled: 0 })
    expect(syncEngine.progress['master/items']).toEqual({ status: 'done', pulled: 4 })
    expect(syncEngine.syncing.value).toBe(false)
    expect(syncEngine.lastSyncedAt.value).toEqual(expect.any(String))
    expect(store.meta.has('purchase/invoices')).toBe(false)

    // Pulled sums add up over runs.
    script.set('master/items', [records(10, 1, 'U')])
    await syncEngine.runOnce(1)
    expect(syncEngine.progress['master/items']).toEqual({ status: 'done', pulled: 5 })
  })

  it('a run asked for during another returns at once', async () => {
    installStoreDouble()
    const first = syncEngine.runOnce(1)
    expect(syncEngine.syncing.value).toBe(true)
    await syncEngine.runOnce(1)
    expect(syncEngine.syncing.value).toBe(true)
    await first
    expect(requests('master/items')).toHaveLength(1)
  })

  it('start runs at once; the interval runs only while the browser reports a network', async () => {
    const store = installStoreDouble()
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] })
    const online = vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false)
    const runs = () => store.commands('store_meta_get').filter((a) => a.resource === 'sales/invoices').length
    syncEngine.start(1, 1000)
    expect(syncEngine.active.value).toBe(true)
    await vi.waitFor(() => expect(syncEngine.syncing.value).toBe(false))
    expect(runs()).toBe(1)
    vi.advanceTimersByTime(1000)
    expect(syncEngine.syncing.value).toBe(false)
    online.mockReturnValue(true)
    vi.advanceTimersByTime(1000)
    expect(syncEngine.syncing.value).toBe(true)
    await vi.waitFor(() => expect(syncEngine.syncing.value).toBe(false))
    expect(runs()).toBe(2)
    syncEngine.stop()
    expect(syncEngine.active.value).toBe(false)
    vi.advanceTimersByTime(5000)
    expect(syncEngine.syncing.value).toBe(false)
  })

  it('a run that outlives its session writes nothing more', async () => {
    const store = installStoreDouble()
    script.set('sales/invoices', [records(1, 500), records(501, 500)])
    // The second page is answered only once the session has ended.
    let release: () => void = () => {}
    const sessionEnded = new Promise<void>((resolve) => (release = resolve))
    let pages = 0
    server.setHandler(async (req, res) => {
      if (req.path.startsWith('/api/sales/invoices') && ++pages === 2) await sessionEnded
      answer(req, res)
    })
    const run = syncEngine.runOnce(1)
    await vi.waitFor(() => expect(pages).toBe(2))
    syncEngine.stop()
    release()
    await run
    expect(store.commands('store_bulk_upsert')).toHaveLength(1)
    expect(store.commands('store_apply_deletions')).toHaveLength(0)
  })
})
