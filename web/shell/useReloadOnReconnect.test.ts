import { beforeEach, describe, expect, it } from 'vitest'
import { effectScope, nextTick } from 'vue'
import { createPinia, setActivePinia } from 'pinia'
import { makeApiError } from './apiError'
import { useConnectionStore } from './connection'
import { failedForConnection, useReloadOnReconnect } from './useReloadOnReconnect'

beforeEach(() => setActivePinia(createPinia()))

describe('connection failures', () => {
  it.each<[unknown, boolean]>([
    [makeApiError('Network Error'), true],
    [makeApiError('You are offline.', 0), true],
    [makeApiError('Bad Gateway', 502), true],
    [makeApiError("We'll be right back", 503), true],
    [makeApiError('Gateway Timeout', 504), true],
    [makeApiError('Not found', 404), false],
    [makeApiError('Forbidden', 403), false],
    [makeApiError('The given data was invalid.', 422), false],
    [makeApiError('Server error', 500), false],
    [new Error('timeout of 30000ms exceeded'), true],
  ])('%j → %s', (error, expected) => {
    expect(failedForConnection(error)).toBe(expected)
  })
})

describe('reload when the connection returns', () => {
  async function run(lastLoad: 'ok' | 'network' | 'refused', statuses: Array<'up' | 'outage' | 'maintenance' | 'stale'>): Promise<number> {
    const connection = useConnectionStore()
    let reloads = 0
    const scope = effectScope()
    const reconnect = scope.run(() => useReloadOnReconnect(() => reloads++))!
    if (lastLoad === 'ok') reconnect.loaded()
    else reconnect.failed(lastLoad === 'network' ? makeApiError('Network Error') : makeApiError('Forbidden', 403))
    for (const s of statuses) {
      if (s === 'up') connection.markUp()
      else if (s === 'stale') connection.markStale()
      else connection.markDown(s)
      await nextTick()
    }
    scope.stop()
    return reloads
  }

  it.each<[string, 'ok' | 'network' | 'refused', Array<'up' | 'outage' | 'maintenance' | 'stale'>, number]>([
    ['a failed load, outage then up', 'network', ['outage', 'up'], 1],
    ['a failed load, maintenance then up, down and up again', 'network', ['maintenance', 'up', 'outage', 'up'], 1],
    ['a failed load while the status never left up', 'network', ['up'], 0],
    ['a good load', 'ok', ['outage', 'up'], 0],
    ['a refused load (403)', 'refused', ['outage', 'up'], 0],
    ['a failed load, still down', 'network', ['outage', 'maintenance'], 0],
  ])('%s reloads %i time(s)', async (_name, lastLoad, statuses, expected) => {
    expect(await run(lastLoad, statuses)).toBe(expected)
  })
})
