import type { ConnectionStatus } from '@shell/connection'

export type BadgeKind = 'offline' | 'syncing' | 'synced'

export interface BadgeState {
  kind: BadgeKind
  icon: string
  label: string
}

export interface ResourceProgress {
  status: 'syncing' | 'done' | 'error'
  pulled: number
}

/** How long ago the last run ended, as the badge words it. */
export function syncAge(lastSyncedAt: string | null, now: number): string {
  if (!lastSyncedAt) return 'not yet'
  const at = Date.parse(lastSyncedAt)
  if (Number.isNaN(at)) return 'not yet'
  const seconds = (now - at) / 1000
  if (seconds < 60) return 'just now'
  const minutes = Math.round(seconds / 60)
  if (minutes < 60) return `${minutes}m ago`
  return `${Math.round(minutes / 60)}h ago`
}

export function badgeState(input: {
  connection: ConnectionStatus
  syncing: boolean
  progress: Readonly<Record<string, ResourceProgress>>
  lastSyncedAt: string | null
  now: number
}): BadgeState {
  if (input.connection !== 'up') return { kind: 'offline', icon: 'pi pi-wifi', label: 'Offline · local data' }
  const entries = Object.values(input.progress)
  if (input.syncing && entries.some((p) => p.status === 'syncing')) {
    const pulled = entries.reduce((sum, p) => sum + p.pulled, 0)
    return { kind: 'syncing', icon: 'pi pi-sync pi-spin', label: pulled === 0 ? 'Syncing…' : `Syncing… ${pulled}` }
  }
  return { kind: 'synced', icon: 'pi pi-check-circle', label: `Synced ${syncAge(input.lastSyncedAt, input.now)}` }
}
