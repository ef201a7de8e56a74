import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { apiClient } from '@shell/apiClient'
import { useConnectionStore } from '@shell/connection'
import { provideResourceReads } from '@shell/extensionPoints'
import { pageNavigation } from '@shell/navigation'
import { AUTH_USER_KEY } from '@shell/storageKeys'
import { removeBridge } from '@shell/testing/fakeBridge'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { LoopbackServer } from '@shell/testing/loopbackServer'
import { cachedResource } from '@api/resourceClient'
import { installStoreDouble } from './testing/storeDouble'
import { cachedReads } from './cachedReads'

let server: LoopbackServer
let reply: { status: number; body: unknown }

beforeAll(async () => {
  server = await startLoopbackServer((_req, res) => sendJson(res, reply.status, reply.body))
  provideResourceReads(cachedReads)
})
afterAll(async () => {
  provideResourceReads(null)
  await server.close()
})
beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  localStorage.setItem(AUTH_USER_KEY, JSON.stringify({ id: 1, tenant_id: '3' }))
  server.seen.length = 0
  apiClient.defaults.baseURL = `${server.url}/api/`
  apiClient.defaults.adapter = 'http'
  reply = { status: 200, body: { data: { data: [], total: 0 } } }
  // A refused session sends the page to the sign-in screen.
  vi.spyOn(pageNavigation, 'assign').mockImplementation(() => {})
})
afterEach(() => removeBridge())

const party = (id: unknown, name = 'Ramesh') => ({ id, name, updated_at: 'T1', is_active: true })
const parties = cachedResource('master/parties')
const invoices = cachedResource('sales/invoices')

function storeWith(resource: string, records: Array<Record<string, unknown>>) {
  const store = installStoreDouble()
  const table = new Map(records.map((r) => [r.id as number, { id: r.id, deletedAt: null, record: r }]))
  store.rows.set(resource, table)
  return store
}

describe('offline inside the desktop host', () => {
  it('a party list comes from the store with the mapped query and a paginator of its own', async () => {
    const store = storeWith('master/parties', [party(1), party(2)])
    useConnectionStore().markDown('offline')
    const page = await parties.list({ search: 'ram', page: 2, per_page: 20, is_customer: 1 })
    expect(server.seen).toHaveLength(0)
    expect(store.commands('store_query')).toEqual([
      { tenantId: 3, resource: 'master/parties', spec: { page: 2, perPage: 20, search: 'ram' } },
    ])
    expect(page).toMatchObject({ current_page: 2, per_page: 20, total: 2, last_page: 1, from: 21, to: 22 })
  })

  it('a single invoice opens from the store; one the store lacks goes to the network', async () => {
    storeWith('sales/invoices', [{ id: 9, invoice_no: 'INV-9' }])
    useConnectionStore().markDown('outage')
    expect(await invoices.get('9')).toEqual({ id: 9, invoice_no: 'INV-9' })
    expect(server.seen).toHaveLength(0)
    reply = { status: 200, body: { data: { id: 10 } } }
    expect(await invoices.get(10)).toEqual({ id: 10 })
    expect(server.seen).toHaveLength(1)
  })

  it('a store error in the cache-first branch reaches the caller with the host text', async () => {
    const store = installStoreDouble()
    store.fail.set('store_query', () => 'Local store is locked.')
    useConnectionStore().markDown('offline')
    await expect(parties.list({})).rejects.toBe('Local store is locked.')
  })

  it('without a tenant the network is tried and its failure shown', async () => {
    installStoreDouble()
    localStorage.setItem(AUTH_USER_KEY, JSON.stringify({ id: 1, tenant_id: 'abc' }))
    useConnectionStore().markDown('offline')
    reply = { status: 503, body: { message: 'Down for maintenance' } }
    await expect(parties.list({})).rejects.toMatchObject({ message: 'Down for maintenance', status: 503 })
  })
})

describe('online inside the desktop host', () => {
  it('a get answers from the network even when stored, and refreshes the stored copy', async () => {
    const store = storeWith('master/parties', [party(4, 'Old name')])
    reply = { status: 200, body: { data: party(4, 'New name') } }
    expect(await parties.get(4)).toMatchObject({ name: 'New name' })
    await vi.waitFor(() => expect(store.rows.get('master/parties')?.get(4)?.record).toMatchObject({ name: 'New name' }))
    expect(store.commands('store_bulk_upsert')[0]).toMatchObject({ tenantId: 3, resource: 'master/parties', rows: [{ id: 4, status: 'active' }] })
  })

  it('list rows are written back; rows whose id is not a number are skipped; a failed write-back is not reported', async () => {
    const store = installStoreDouble()
    reply = { status: 200, body: { data: { data: [party(1), party('12')], total: 2, per_page: 15, current_page: 1, last_page: 1, from: 1, to: 2 } } }
    const fetched = await parties.list({})
    expect(fetched.data).toHaveLength(2)
    expect(fetched.saved).toBeUndefined()
    await vi.waitFor(() => expect(store.commands('store_bulk_upsert')).toHaveLength(1))
    expect((store.commands('store_bulk_upsert')[0].rows as Array<{ id: unknown }>).map((r) => r.id)).toEqual([1])

    store.fail.set('store_bulk_upsert', () => 'disk full')
    expect((await parties.list({})).total).toBe(2)
  })

  it.each<[string, { status: number; body: unknown } | 'closed', 'store' | 'shown']>([
    ['a gateway error', { status: 502, body: { message: 'Bad gateway' } }, 'store'],
    ['no answer at all', 'closed', 'store'],
    ['a server error (500)', { status: 500, body: { message: 'Server error.' } }, 'store'],
    ['not found (404)', { status: 404, body: { message: 'Not found.' } }, 'store'],
    ['a validation error (422)', { status: 422, body: { message: 'Invalid filter' } }, 'store'],
    ['a permission refusal (403)', { status: 403, body: { message: 'Forbidden' } }, 'shown'],
    ['a session refusal (401)', { status: 401, body: { message: 'Unauthenticated.' } }, 'shown'],
  ])('%s: %s', async (_label, failure, outcome) => {
    storeWith('master/items', [{ id: 5, name: 'Soap' }])
    const items = cachedResource('master/items')
    if (failure === 'closed') {
      const closed = await startLoopbackServer(() => {})
      await closed.close()
      apiClient.defaults.baseURL = `${closed.url}/api/`
    } else reply = failure
    const list = items.list({})
    const get = items.get(5)
    if (outcome === 'store') {
      expect(await list).toMatchObject({ data: [{ id: 5, name: 'Soap' }], saved: true })
      expect(await get).toEqual({ id: 5, name: 'Soap' })
    } else {
      await expect(list).rejects.toMatchObject({ status: (failure as { status: number }).status })
      await expect(get).rejects.toMatchObject({ status: (failure as { status: number }).status })
    }
  })

  it('a record missing from the store after a network failure rethrows the network error', async () => {
    installStoreDouble()
    reply = { status: 504, body: { message: 'Gateway timeout' } }
    await expect(invoices.get(77)).rejects.toMatchObject({ message: 'Gateway timeout', status: 504 })
  })
})

describe('in a browser', () => {
  it('reads go to the network only, also when offline', async () => {
    useConnectionStore().markDown('offline')
    reply = { status: 200, body: { data: { data: [party(1)], total: 1 } } }
    expect((await parties.list({})).data).toHaveLength(1)
    expect(server.seen).toHaveLength(1)
  })
})
