import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { isDesktopHost } from './bridge'

export type ConnectionStatus = 'up' | 'offline' | 'outage' | 'maintenance' | 'stale'
export type DownKind = 'offline' | 'outage' | 'maintenance'

export const useConnectionStore = defineStore('connection', () => {
  const status = ref<ConnectionStatus>('up')

  const degraded = computed(() => status.value !== 'up')
  const stale = computed(() => status.value === 'stale')
  const offline = computed(() => status.value === 'offline')
  const unreachable = computed(() => status.value === 'offline' || status.value === 'outage')

  function markDown(kind: DownKind): void {
    if (status.value === 'stale') return
    if (kind === 'outage' && status.value === 'maintenance') return
    status.value = kind
  }

  function markUp(): void {
    status.value = 'up'
  }

  function markStale(): void {
    status.value = 'stale'
  }

  function windowWentOffline(): void {
    if (status.value !== 'stale') status.value = 'offline'
  }

  /** No response at all (httpStatus undefined) or a gateway status. */
  function markUnreachable(httpStatus?: number): void {
    markDown(httpStatus === 503 ? 'maintenance' : 'outage')
  }

  return { status, degraded, stale, offline, unreachable, markDown, markUp, markStale, windowWentOffline, markUnreachable }
})

function browserOffline(): boolean {
  return typeof navigator !== 'undefined' && navigator.onLine === false
}

const WRITE_METHODS = new Set(['post', 'put', 'patch', 'delete'])

/** Inside the desktop host, writes are refused while there is no network. */
export function writeBlocked(method: string | undefined): boolean {
  if (!isDesktopHost()) return false
  if (!WRITE_METHODS.has((method ?? 'get').toLowerCase())) return false
  return browserOffline() || useConnectionStore().status === 'offline'
}

export function preferCache(): boolean {
  const status = useConnectionStore().status
  return browserOffline() || status === 'offline' || status === 'outage'
}

export const OFFLINE_WRITE_MESSAGE = 'You are offline. Creating, editing and deleting are disabled until you reconnect.'
