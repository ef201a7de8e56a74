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
  if (!isDesktopHost() || state.started || state.starting || tenantId === null) return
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
      return
    }
    if (generation !== state.generation) {
      // Signed out while the store was opening.
      await offlineStore.lock().catch(() => undefined)
      return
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
