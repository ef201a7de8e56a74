import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useConnectionStore } from './connection'
import type { ConnectionStatus } from './connection'
import { healthProbe } from './healthProbe'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { LoopbackServer } from '@shell/testing/loopbackServer'

type Step = 'offline' | 'outage' | 'maintenance' | 'up' | 'window-offline' | 'conflict'

function apply(step: Step): void {
  const c = useConnectionStore()
  if (step === 'up') c.markUp()
  else if (step === 'window-offline') c.windowWentOffline()
  else if (step === 'conflict') c.markStale()
  else c.markDown(step)
}

beforeEach(() => setActivePinia(createPinia()))

describe('connection status transitions', () => {
  it.each<[Step[], ConnectionStatus]>([
    [['outage'], 'outage'],
    [['maintenance', 'outage'], 'maintenance'],
    [['maintenance', 'offline'], 'offline'],
    [['outage', 'maintenance'], 'maintenance'],
    [['conflict', 'maintenance', 'outage', 'offline'], 'stale'],
    [['conflict', 'window-offline'], 'stale'],
    [['maintenance', 'window-offline'], 'offline'],
    [['conflict', 'up'], 'up'],
    [['offline', 'up'], 'up'],
  ])('%j ends %s', (steps, expected) => {
    steps.forEach(apply)
    expect(useConnectionStore().status).toBe(expected)
  })

  it.each<[ConnectionStatus, { degraded: boolean; stale: boolean; offline: boolean; unreachable: boolean }]>([
    ['up', { degraded: false, stale: false, offline: false, unreachable: false }],
    ['offline', { degraded: true, stale: false, offline: true, unreachable: true }],
    ['outage', { degraded: true, stale: false, offline: false, unreachable: true }],
    ['maintenance', { degraded: true, stale: false, offline: false, unreachable: false }],
    ['stale', { degraded: true, stale: true, offline: false, unreachable: false }],
  ])('flags of %s', (status, flags) => {
    const c = useConnectionStore()
    c.status = status
    expect({ degraded: c.degraded, stale: c.stale, offline: c.offline, unreachable: c.unreachable }).toEqual(flags)
  })
})

describe('health probe', () => {
  let server: LoopbackServer
  let answer = 200
  beforeAll(async () => {
    server = await startLoopbackServer((_req, res) => sendJson(res, answer, {}))
  })
  afterAll(() => server.close())

  it.each<[number, ConnectionStatus, ConnectionStatus]>([
    [200, 'stale', 'up'],
    [404, 'maintenance', 'up'],
    [401, 'outage', 'up'],
    [503, 'outage', 'maintenance'],
    [502, 'maintenance', 'maintenance'],
    [504, 'up', 'outage'],
  ])('answer %i moves %s to %s', async (status, from, to) => {
    answer = status
    const c = useConnectionStore()
    c.status = from
    await healthProbe(`${server.url}/api/health`)
    expect(c.status).toBe(to)
  })

  it('sends a plain GET without the client headers and without caching', async () => {
    server.seen.length = 0
    answer = 200
    await healthProbe(`${server.url}/api/health`)
    expect(server.seen).toHaveLength(1)
    expect(server.seen[0]).toMatchObject({ method: 'GET', path: '/api/health' })
    expect(server.seen[0].headers.authorization).toBeUndefined()
    expect(server.seen[0].headers['x-tenant-id']).toBeUndefined()
  })

  it('lets the body go: a health answer that never ends holds no connection', async () => {
    let closed = false
    const slow = await startLoopbackServer((_req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/json' })
      res.write('{"status":')
      res.on('close', () => (closed = true))
    })
    try {
      expect(await healthProbe(`${slow.url}/api/health`)).toBe(true)
      await vi.waitFor(() => expect(closed).toBe(true))
    } finally {
      await slow.close()
    }
  })

  it('a transport failure marks outage', async () => {
    const closed = await startLoopbackServer(() => {})
    await closed.close()
    const c = useConnectionStore()
    await healthProbe(`${closed.url}/api/health`)
    expect(c.status).toBe('outage')
  })
})
