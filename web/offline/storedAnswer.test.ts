import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { apiClient } from '@shell/apiClient'
import { startLocalSession, stopLocalSession } from '@shell/localSession'
import { AUTH_USER_KEY } from '@shell/storageKeys'
import { removeBridge } from '@shell/testing/fakeBridge'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { LoopbackServer } from '@shell/testing/loopbackServer'
import { adminApi } from '@api/moduleClients'
import { installStoreDouble } from './testing/storeDouble'
import { STORED_ANSWER_ROW, storedAnswer } from './storedAnswer'

const RESOURCE = 'admin/settings/sales'
const fresh = { enable_tcs: true, eway_bill_threshold: 50000 }
const kept = { enable_tcs: false, eway_bill_threshold: 100000 }

let server: LoopbackServer
let closedUrl: string
let reply: { status: number; body: unknown }

beforeAll(async () => {
  server = await startLoopbackServer((_req, res) => sendJson(res, reply.status, reply.body))
  const closed = await startLoopbackServer(() => {})
  await closed.close()
  closedUrl = closed.url
})
afterAll(() => server.close())
beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  localStorage.setItem(AUTH_USER_KEY, JSON.stringify({ id: 1, tenant_id: 3 }))
  apiClient.defaults.adapter = 'http'
  // The local session's health probe must not reach anything.
  vi.stubGlobal('fetch', vi.fn(() => Promise.reject(new TypeError('no network in unit tests'))))
})
afterEach(async () => {
  await stopLocalSession()
  removeBridge()
  vi.unstubAllGlobals()
})

type Server = 'ok' | 'no answer' | 'gateway 503' | 'refusal 403'
type Outcome = 'fresh' | 'kept copy' | 'server error'

// The copy is encoded after the next frame, not while the screen waits for its answer; a write that
// is coming has been made once a later frame has passed.
const afterFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))

const load = () => storedAnswer(RESOURCE, () => adminApi.call('GET admin/settings/sales'))

describe('an answer kept in the local store', () => {
  it.each<[string, { host: boolean; session: boolean; copy: boolean; server: Server }, Outcome, 'written' | 'not written']>([
    ['online: the answer, and a copy written', { host: true, session: true, copy: false, server: 'ok' }, 'fresh', 'written'],
    ['no answer at all, with a copy: the copy', { host: true, session: true, copy: true, server: 'no answer' }, 'kept copy', 'not written'],
    ['a gateway error, with a copy: the copy', { host: true, session: true, copy: true, server: 'gateway 503' }, 'kept copy', 'not written'],
    ['no answer and no copy: the failure stands', { host: true, session: true, copy: false, server: 'no answer' }, 'server error', 'not written'],
    ['a refusal stands even with a copy', { host: true, session: true, copy: true, server: 'refusal 403' }, 'server error', 'not written'],
    ['no local session: the answer, nothing written', { host: true, session: false, copy: false, server: 'ok' }, 'fresh', 'not written'],
    ['in a browser, online: the plain request', { host: false, session: false, copy: false, server: 'ok' }, 'fresh', 'not written'],
    ['in a browser, no answer: the failure stands', { host: false, session: false, copy: false, server: 'no answer' }, 'server error', 'not written'],
  ])('%s', async (_label, given, outcome, write) => {
    const store = given.host ? installStoreDouble() : null
    if (given.session) await startLocalSession(3)
    if (store && given.copy) store.rows.set(RESOURCE, new Map([[STORED_ANSWER_ROW, { id: STORED_ANSWER_ROW, record: kept }]]))
    apiClient.defaults.baseURL = `${given.server === 'no answer' ? closedUrl : server.url}/api/`
    reply = {
      ok: { status: 200, body: { data: fresh } },
      'no answer': { status: 200, body: {} },
      'gateway 503': { status: 503, body: { message: 'Down for maintenance' } },
      'refusal 403': { status: 403, body: { message: 'Forbidden' } },
    }[given.server]

    const answer = load()
    if (outcome === 'fresh') expect(await answer).toEqual(fresh)
    else if (outcome === 'kept copy') expect(await answer).toEqual(kept)
    else if (given.server === 'no answer') await expect(answer).rejects.toMatchObject({ message: expect.stringContaining('ECONNREFUSED') })
    else await expect(answer).rejects.toMatchObject({ status: 403, message: 'Forbidden' })

    const upserts = store?.commands('store_bulk_upsert') ?? []
    if (write === 'written') {
      expect(upserts).toEqual([])
      await afterFrame()
      expect(store?.commands('store_bulk_upsert')).toHaveLength(1)
      expect(store?.commands('store_bulk_upsert')[0]).toEqual({
        tenantId: 3,
        resource: RESOURCE,
        rows: [{ id: 1, updatedAt: expect.stringMatching(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/), record: fresh }],
      })
    } else {
      await afterFrame()
      expect(store?.commands('store_bulk_upsert') ?? []).toEqual([])
    }
    if (!given.session) expect(store?.commands('store_get') ?? []).toEqual([])
  })

  it('a failed write of the copy is not reported', async () => {
    const store = installStoreDouble()
    await startLocalSession(3)
    store.fail.set('store_bulk_upsert', () => 'disk full')
    apiClient.defaults.baseURL = `${server.url}/api/`
    reply = { status: 200, body: { data: fresh } }
    expect(await load()).toEqual(fresh)
    await vi.waitFor(() => expect(store.commands('store_bulk_upsert')).toHaveLength(1))
  })
})
