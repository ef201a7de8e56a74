// The background pull: every registered resource after its stored cursor, page by page, then the
// server's deletions feed. Started and stopped by the desktop local session.
import { reactive, readonly, ref } from 'vue'
import { requestGetPath, syncApi } from '@api/moduleClients'
import { normalizeError } from '@shell/apiError'
import { isRecord } from '@shell/isRecord'
import { offlineStore } from '@shell/offlineStore'
import type { SyncMeta } from '@shell/offlineStore'
import { registeredResources, toUpsertRows } from '../registry'
import type { ResourceProgress } from './badgeLabel'
import {
  DELETIONS_CURSOR,
  SYNC_INTERVAL_MS,
  SYNC_PAGE_SIZE,
  cursorOf,
  deletionsCursorAfter,
  deletionsPageParams,
  financialYearFloor,
  groupDeletions,
  nextCursor,
  resourcePageParams,
} from './syncMath'
import type { Cursor, DeletionEntry } from './syncMath'

const syncing = ref(false)
const progress = reactive<Record<string, ResourceProgress>>({})
const lastSyncedAt = ref<string | null>(null)
const active = ref(false)
let timer: ReturnType<typeof setInterval> | null = null
// Bumped by every stop: a run that outlives its session must not write into the next session's store.
let generation = 0
// A session started while a stopped session's run winds down gets its first run right after it.
let pendingTenant: number | null = null

class SyncStopped extends Error {}

function ensureCurrent(runGeneration: number): void {
  if (runGeneration !== generation) throw new SyncStopped('The sync was stopped.')
}

function browserOnline(): boolean {
  return typeof navigator === 'undefined' || navigator.onLine !== false
}

function errorText(error: unknown): string {
  return typeof error === 'string' ? error : normalizeError(error).message
}

export async function fetchResourcePage(resource: string, params: Record<string, unknown>): Promise<Record<string, unknown>[]> {
  const body = (await requestGetPath<unknown>(resource, { params })).data
  const paginator = isRecord(body) ? body.data : undefined
  if (!isRecord(paginator) || !Array.isArray(paginator.data)) throw new Error(`The server answered ${resource} without a row list.`)
  return paginator.data.filter(isRecord)
}

export async function fetchDeletions(params: Record<string, unknown>): Promise<DeletionEntry[]> {
  const entries = await syncApi.call<unknown>('GET sync/deletions', { params: params as Record<string, number | string> })
  if (!Array.isArray(entries)) throw new Error('The server answered the deletions feed without a list.')
  return entries.filter(
    (e): e is DeletionEntry => isRecord(e) && typeof e.resource === 'string' && typeof e.resource_id === 'number' && Number.isInteger(e.resource_id),
  )
}

function cursorMeta(tenantId: number, resource: string, cursor: Cursor, seededFyFloor: string | null): SyncMeta {
  const meta: SyncMeta = { tenantId, resource, lastId: cursor.id, lastSyncedAt: new Date().toISOString() }
  if (cursor.time) meta.lastUpdatedAt = cursor.time
  if (seededFyFloor) meta.seededFyFloor = seededFyFloor
  return meta
}

/**
 * Pulls one resource after its cursor; each page is stored before its cursor is written. The next
 * page is asked for while the current one is stored (its position is known from the last row), so
 * the network and the store work side by side; a page is only ever stored after the one before it.
 * `onStored` hears each page once it and its cursor are stored (a screen that keeps its own copy).
 */
export async function pullResource(
  tenantId: number,
  resource: string,
  floor: string,
  runGeneration = generation,
  onStored?: (rows: Record<string, unknown>[]) => void,
): Promise<number> {
  let cursor = cursorOf(await offlineStore.metaGet(tenantId, resource))
  // Decided once: every page of a seeding pull carries the floor, and only it records the floor.
  const seedingFloor = cursor.time === '' ? floor : null
  let pulled = 0
  let page = fetchResourcePage(resource, resourcePageParams(cursor, seedingFloor))
  for (;;) {
    const rows = await page
    if (rows.length === 0) break
    ensureCurrent(runGeneration)
    const after = nextCursor(cursor, rows[rows.length - 1])
    const full = rows.length >= SYNC_PAGE_SIZE
    if (full) {
      page = fetchResourcePage(resource, resourcePageParams(after, seedingFloor))
      // Awaited on the next turn; a store failure first must not leave its rejection unheard.
      page.catch(() => undefined)
    }
    await offlineStore.bulkUpsert(tenantId, resource, toUpsertRows(resource, rows))
    cursor = after
    await offlineStore.metaSet(cursorMeta(tenantId, resource, cursor, seedingFloor))
    onStored?.(rows)
    pulled += rows.length
    if (!full) break
  }
  return pulled
}

/** Applies the server's deletions after the feed's cursor; `onApplied` hears each resource's ids once applied. */
export async function pullDeletions(
  tenantId: number,
  runGeneration = generation,
  onApplied?: (resource: string, ids: number[]) => void,
): Promise<void> {
  let cursor = cursorOf(await offlineStore.metaGet(tenantId, DELETIONS_CURSOR))
  for (;;) {
    const entries = await fetchDeletions(deletionsPageParams(cursor))
    if (entries.length === 0) return
    ensureCurrent(runGeneration)
    let failed = false
    for (const [resource, deletions] of groupDeletions(entries)) {
      try {
        await offlineStore.applyDeletions(tenantId, resource, deletions)
        onApplied?.(resource, deletions.map((d) => d.id))
      } catch (error) {
        failed = true
        console.warn('Sync: deletions of', resource, 'not applied:', errorText(error))
      }
    }
    // Deleting is repeatable: a page with a failed group keeps the cursor before it, so the next run retries it.
    if (failed) return
    cursor = deletionsCursorAfter(cursor, entries)
    await offlineStore.metaSet(cursorMeta(tenantId, DELETIONS_CURSOR, cursor, null))
    if (entries.length < SYNC_PAGE_SIZE) return
  }
}

/** One complete run; returns at once while another is under way. */
async function runOnce(tenantId: number): Promise<void> {
  if (syncing.value) return
  syncing.value = true
  const runGeneration = generation
  try {
    const floor = financialYearFloor(new Date())
    for (const resource of registeredResources()) {
      const before = progress[resource]?.pulled ?? 0
      progress[resource] = { status: 'syncing', pulled: before }
      try {
        const count = await pullResource(tenantId, resource, floor, runGeneration)
        progress[resource] = { status: 'done', pulled: before + count }
      } catch (error) {
        progress[resource] = { status: 'error', pulled: before }
        if (!(error instanceof SyncStopped)) console.warn('Sync of', resource, 'failed:', errorText(error))
      }
    }
    try {
      await pullDeletions(tenantId, runGeneration)
    } catch (error) {
      if (!(error instanceof SyncStopped)) console.warn('Sync of deletions failed:', errorText(error))
    }
    lastSyncedAt.value = new Date().toISOString()
  } finally {
    syncing.value = false
    const next = pendingTenant
    pendingTenant = null
    if (next !== null && active.value) void runOnce(next)
  }
}

function stop(): void {
  generation += 1
  pendingTenant = null
  if (timer !== null) clearInterval(timer)
  timer = null
  active.value = false
}

function start(tenantId: number, intervalMs = SYNC_INTERVAL_MS): void {
  stop()
  active.value = true
  if (syncing.value) pendingTenant = tenantId
  else void runOnce(tenantId)
  timer = setInterval(() => {
    if (browserOnline()) void runOnce(tenantId)
  }, intervalMs)
}

export const syncEngine = {
  start,
  stop,
  runOnce,
  syncing: readonly(syncing),
  progress: readonly(progress),
  lastSyncedAt: readonly(lastSyncedAt),
  /** True between start and stop: a local session is syncing in the background. */
  active: readonly(active),
}
