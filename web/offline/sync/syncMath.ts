// The arithmetic of the background pull: floor, request parameters, cursor steps, deletions grouping.

export const SYNC_PAGE_SIZE = 500
export const EPOCH_CURSOR = '1970-01-01 00:00:00'
export const DELETIONS_CURSOR = '__deletions__'
export const SYNC_INTERVAL_MS = 120_000
const FY_START_MONTH = 4

/** The first day of the previous financial year (April to March), from the local date. */
export function financialYearFloor(today: Date): string {
  const month = today.getMonth() + 1
  const fyStart = month >= FY_START_MONTH ? today.getFullYear() : today.getFullYear() - 1
  return `${String(fyStart - 1).padStart(4, '0')}-04-01`
}

export interface Cursor {
  time: string
  id: number
}

export function cursorOf(meta: { lastUpdatedAt?: string | null; lastId?: number | null } | null | undefined): Cursor {
  return { time: meta?.lastUpdatedAt ?? '', id: meta?.lastId ?? 0 }
}

export type SyncParams = Record<string, string | number>

/** One page request of a resource; a seeding pull keeps `date_from` on every page. */
export function resourcePageParams(cursor: Cursor, seedingFloor: string | null): SyncParams {
  const params: SyncParams = {
    per_page: SYNC_PAGE_SIZE,
    show_deleted: 1,
    updated_since: cursor.time || EPOCH_CURSOR,
    updated_since_id: cursor.id,
  }
  if (seedingFloor) params.date_from = seedingFloor
  return params
}

/** One page request of the deletions feed; the very first one starts at the beginning of the feed. */
export function deletionsPageParams(cursor: Cursor): SyncParams {
  const params: SyncParams = { per_page: SYNC_PAGE_SIZE, updated_since_id: cursor.id }
  if (cursor.time) params.updated_since = cursor.time
  return params
}

const integer = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value)

/** The cursor after a page: the last row's change time (the previous one when it has none) and id. */
export function nextCursor(previous: Cursor, lastRow: Record<string, unknown>): Cursor {
  const time = lastRow.updated_at === null || lastRow.updated_at === undefined ? previous.time : String(lastRow.updated_at)
  return { time, id: integer(lastRow.id) ? lastRow.id : previous.id }
}

export interface DeletionEntry {
  id: number
  resource: string
  resource_id: number
  deleted_at: string
}

export interface Deletion {
  id: number
  hard: true
}

/** Hard deletions per resource, resources in order of first appearance. */
export function groupDeletions(entries: readonly DeletionEntry[]): Map<string, Deletion[]> {
  const groups = new Map<string, Deletion[]>()
  for (const entry of entries) {
    let group = groups.get(entry.resource)
    if (!group) groups.set(entry.resource, (group = []))
    group.push({ id: entry.resource_id, hard: true })
  }
  return groups
}

export function deletionsCursorAfter(previous: Cursor, entries: readonly DeletionEntry[]): Cursor {
  const last = entries[entries.length - 1]
  if (!last) return previous
  return { time: last.deleted_at === null || last.deleted_at === undefined ? previous.time : String(last.deleted_at), id: integer(last.id) ? last.id : previous.id }
}
