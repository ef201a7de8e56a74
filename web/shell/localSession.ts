import { bridgeErrorText, invokeCommand, isDesktopHost } from './bridge'
import { localIsoDate } from './format'
import { healthProbe } from './healthProbe'
import { offlineStore } from './offlineStore'
import { localSessionParticipants, registerSessionResetHook } from './extensionPoints'
import { parseTenantId } from './tenant'

const PROBE_INTERVAL_MS = 30_000

const state = {
  started: false,
  tenantId: null as number | null,
  probeTimer: null as ReturnType<typeof setInterval> | null,
  resetHookRegistered: false,
  // Bumped by every stop, so an unlock that finishes after a sign-out does not revive the session.
  generation: 0,
  starting: false,
}

export function localSessionTenant(): number | null {
  return state.tenantId
}

export function localSessionRunning(): boolean {
  return state.started
}

// Pages opened with the app can start before the shell has unlocked the store: they wait here.
const waiters = new Set<(tenant: number | null) => void>()

function settle(tenant: number | null): void {
  for (const waiter of [...waiters]) waiter(tenant)
}

/**
 * The local session's tenant once the start under way (or about to begin with the shell) has
 * finished: null outside the desktop host, when the store could not be opened, or after `timeoutMs`.
 */
export function localSessionSettled(timeoutMs = 10_000): Promise<number | null> {
  if (!isDesktopHost() || state.started) return Promise.resolve(state.tenantId)
  return new Promise((resolve) => {
    const done = (tenant: number | null) => {
      clearTimeout(timer)
      waiters.delete(done)
      resolve(tenant)
    }
    const timer = setTimeout(() => done(null), timeoutMs)
    waiters.add(done)
  })
}

function checkForUpdate(): void {
  invokeCommand<unknown>('maybe_check_update', { today: localIsoDate() }).then(
    (result) => {
      if (result !== null && result !== undefined && result !== '') console.info('[updater]', result)
    },
    (error: unknown) => console.warn('[updater] check failed:', bridgeErrorText(error)),
  )
}

export async function startLocalSession(tenant: unknown): Promise<void> {
  const tenantId = parseTenantId(tenant)
  if (!isDesktopHost() || state.started || state.starting) return
  if (tenantId === null) return settle(null)
  state.starting = true
  const generation = state.generation
  try {
    checkForUpdate()
    if (!state.resetHookRegistered) {
      state.resetHookRegistered = true
      registerSessionResetHook(() => stopLocalSession())
    }
    try {
      await offlineStore.unlock(tenantId)
    } catch (error) {
      console.warn('Local store unavailable:', bridgeErrorText(error))
      return settle(null)
    }
    if (generation !== state.generation) {
      // Signed out while the store was opening.
      await offlineStore.lock().catch(() => undefined)
      return settle(null)
    }
    state.started = true
    state.tenantId = tenantId
    void healthProbe()
    state.probeTimer = setInterval(() => void healthProbe(), PROBE_INTERVAL_MS)
    for (const participant of localSessionParticipants()) {
      try {
        participant.start(tenantId)
      } catch (error) {
        console.error('Local session participant failed to start', error)
      }
    }
    settle(tenantId)
  } finally {
    state.starting = false
  }
}

export async function stopLocalSession(): Promise<void> {
  state.generation += 1
  if (!state.started) return
  state.started = false
  state.tenantId = null
  for (const participant of localSessionParticipants()) {
    try {
      participant.stop()
    } catch (error) {
      console.error('Local session participant failed to stop', error)
    }
  }
  if (state.probeTimer !== null) clearInterval(state.probeTimer)
  state.probeTimer = null
  await offlineStore.lock().catch(() => undefined)
}
