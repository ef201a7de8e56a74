import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { localSessionRunning, localSessionSettled, startLocalSession, stopLocalSession } from './localSession'
import { registerLocalSessionParticipant, runSessionResetHooks } from './extensionPoints'
import { installFakeBridge, removeBridge } from '@shell/testing/fakeBridge'
import type { BridgeCall } from '@shell/testing/fakeBridge'

const events: string[] = []
registerLocalSessionParticipant({
  start: (tenant) => void events.push(`start ${tenant}`),
  stop: () => void events.push('stop'),
})

beforeEach(() => {
  setActivePinia(createPinia())
  events.length = 0
  // Keep the session's health probe off any demo service that may be listening on the default port.
  vi.stubGlobal('fetch', vi.fn(() => Promise.reject(new TypeError('no network in unit tests'))))
  vi.spyOn(console, 'warn').mockImplementation(() => {})
  vi.spyOn(console, 'info').mockImplementation(() => {})
})
afterEach(async () => {
  await stopLocalSession()
  removeBridge()
  vi.unstubAllGlobals()
})

const commands = (calls: BridgeCall[]) => calls.map((c) => c.cmd)

describe('desktop local session', () => {
  it('a failing update check still unlocks without passphrase or folder and starts the participants', async () => {
    const calls = installFakeBridge({
      maybe_check_update: () => {
        throw new Error('feed unreachable')
      },
    })
    await startLocalSession('12')
    expect(commands(calls)).toEqual(['maybe_check_update', 'store_unlock'])
    expect(calls[0].args).toEqual({ today: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/) })
    expect(calls[1].args).toEqual({ tenantId: 12 })
    expect(localSessionRunning()).toBe(true)
    expect(events).toEqual(['start 12'])
    expect(console.warn).toHaveBeenCalledWith('[updater] check failed:', 'feed unreachable')

    await startLocalSession(12)
    expect(commands(calls)).toEqual(['maybe_check_update', 'store_unlock'])

    runSessionResetHooks()
    await vi.waitFor(() => expect(commands(calls)).toContain('store_lock'))
    expect(events).toEqual(['start 12', 'stop'])
    expect(localSessionRunning()).toBe(false)
  })

  it.each<[string, unknown, boolean]>([
    ['tenant "abc"', 'abc', true],
    ['browser (no bridge)', 5, false],
  ])('no session for %s', async (_label, tenant, withBridge) => {
    const calls = withBridge ? installFakeBridge() : []
    await startLocalSession(tenant)
    expect(calls).toEqual([])
    expect(localSessionRunning()).toBe(false)
  })

  it('a failed unlock leaves no session, and a later start tries again', async () => {
    let fail = true
    const calls = installFakeBridge({
      store_unlock: () => {
        if (fail) throw new Error('Secret Service unavailable')
        return null
      },
    })
    await startLocalSession(3)
    expect(localSessionRunning()).toBe(false)
    expect(events).toEqual([])
    fail = false
    await startLocalSession(3)
    expect(localSessionRunning()).toBe(true)
    expect(commands(calls).filter((c) => c === 'store_unlock')).toHaveLength(2)
  })

  it('a sign-out during the unlock closes the store again instead of starting', async () => {
    let finishUnlock: () => void = () => {}
    const calls = installFakeBridge({
      store_unlock: () => new Promise<null>((resolve) => (finishUnlock = () => resolve(null))),
    })
    const starting = startLocalSession(8)
    await vi.waitFor(() => expect(commands(calls)).toContain('store_unlock'))
    await stopLocalSession()
    finishUnlock()
    await starting
    expect(localSessionRunning()).toBe(false)
    expect(events).toEqual([])
    expect(commands(calls)).toContain('store_lock')
  })

  it('a page that asks before the shell starts the session gets the tenant once the store is open, or null', async () => {
    let fail = false
    installFakeBridge({
      store_unlock: () => {
        if (fail) throw new Error('Secret Service unavailable')
        return null
      },
    })
    // Asked before the start has even begun, as a page mounted with the app does.
    const early = localSessionSettled()
    await startLocalSession(5)
    expect(await early).toBe(5)
    expect(await localSessionSettled()).toBe(5)

    await stopLocalSession()
    fail = true
    const refused = localSessionSettled()
    await startLocalSession(5)
    expect(await refused).toBeNull()

    vi.useFakeTimers()
    try {
      const never = localSessionSettled(1_000)
      await vi.advanceTimersByTimeAsync(1_000)
      expect(await never).toBeNull()
    } finally {
      vi.useRealTimers()
    }
  })
})
