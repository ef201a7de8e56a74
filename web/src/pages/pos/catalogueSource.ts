// Where the POS catalogue is kept between openings, and how the kept copy catches up with the server.
// - Inside the desktop host: the `master/items` rows of the local store, which the background sync
//   also fills; the catch-up is the sync's own pull (same cursor, same rows), so the two never drift.
// - In a browser: IndexedDB, with its own cursors; without IndexedDB every opening reads all items.
import { offlineStore } from '@shell/offlineStore'
import { isRecord } from '@shell/isRecord'
import { POS_CATALOGUE_DB_PREFIX } from '@shell/storageKeys'
import { fetchDeletions, fetchResourcePage, pullDeletions, pullResource } from '@offline/sync/syncEngine'
import { SYNC_PAGE_SIZE, cursorOf, deletionsCursorAfter, deletionsPageParams, financialYearFloor, nextCursor, resourcePageParams } from '@offline/sync/syncMath'
import type { Cursor } from '@offline/sync/syncMath'
import { slimRecord } from './catalogueRows'

export const ITEMS_RESOURCE = 'master/items'
/** Rows of the kept copy's first read, which the first cards wait for: a grid's worth and some. */
const FIRST_READ = 200
/** Rows per later read of the kept copy. */
const READ_PAGE = 1000
/** Rows per request of a browser's own catch-up: the service's largest page, half the round trips of a first fill. */
const PULL_PAGE = 1000

export interface CatalogueCache {
  /** The kept item records, by id, a page at a time. */
  read(onPage: (records: unknown[]) => void): Promise<void>
  /** Reads the server's changes since the last catch-up into the kept copy, and tells them. */
  catchUp(onChanged: (records: Record<string, unknown>[]) => void, onDeleted: (ids: number[]) => void): Promise<void>
}

export function storeCatalogue(tenantId: number): CatalogueCache {
  return {
    async read(onPage) {
      // Each read starts after the last id read: paging by offset walked the skipped rows again on
      // every page, and the background sync writing between two reads could skip or repeat a row.
      for (let idAfter = 0, perPage = FIRST_READ; ; perPage = READ_PAGE) {
        const answer = await offlineStore.query(tenantId, ITEMS_RESOURCE, { sortBy: 'id', sortOrder: 'asc', idAfter, perPage })
        const rows = isRecord(answer) && Array.isArray(answer.data) ? answer.data : []
        if (rows.length > 0) onPage(rows)
        const last = rows.length > 0 ? rows[rows.length - 1] : undefined
        if (rows.length < perPage || !isRecord(last) || typeof last.id !== 'number' || last.id <= idAfter) return
        idAfter = last.id
      }
    },
    async catchUp(onChanged, onDeleted) {
      await pullResource(tenantId, ITEMS_RESOURCE, financialYearFloor(new Date()), undefined, onChanged)
      await pullDeletions(tenantId, undefined, (resource, ids) => {
        if (resource === ITEMS_RESOURCE) onDeleted(ids)
      })
    },
  }
}

export interface ReadAhead extends CatalogueCache {
  /** Stops the reading and lets go of what was read: nobody will read it. */
  drop(): void
}

/**
 * Starts reading `cache` at once, before its reader is known (the page reads the kept copy while it
 * waits for the options); `read` hands over the pages read so far, then the rest as they come.
 */
export function readingAhead(cache: CatalogueCache): ReadAhead {
  const early: unknown[][] = []
  let reader: ((records: unknown[]) => void) | null = null
  let dropped = false
  const reading = cache.read((records) => {
    // Thrown into the reading loop, which ends there.
    if (dropped) throw new Error('Reading of the kept catalogue dropped.')
    if (reader !== null) reader(records)
    else early.push(records)
  })
  // Its failure is the reader's to see; until then it must not count as unhandled.
  reading.catch(() => undefined)
  return {
    async read(onPage) {
      for (const records of early.splice(0)) onPage(records)
      reader = onPage
      await reading
    },
    catchUp: (onChanged, onDeleted) => cache.catchUp(onChanged, onDeleted),
    drop() {
      dropped = true
      early.length = 0
    },
  }
}

const ITEMS_STORE = 'items'
const META_STORE = 'meta'
const ITEMS_CURSOR = 'items'
const DELETIONS_CURSOR = 'deletions'

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result)
    req.onerror = () => reject(req.error ?? new Error('IndexedDB request failed.'))
  })
}

function done(tx: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve()
    tx.onerror = () => reject(tx.error ?? new Error('IndexedDB transaction failed.'))
    tx.onabort = () => reject(tx.error ?? new Error('IndexedDB transaction aborted.'))
  })
}

function openDb(tenantId: number): Promise<IDBDatabase> {
  const req = indexedDB.open(`${POS_CATALOGUE_DB_PREFIX}${tenantId}`, 1)
  req.onupgradeneeded = () => {
    req.result.createObjectStore(ITEMS_STORE, { keyPath: 'id' })
    req.result.createObjectStore(META_STORE)
  }
  return request(req)
}

/** A browser's copy; any IndexedDB failure leaves the page to read every item from the server. */
export function browserCatalogue(tenantId: number | null): CatalogueCache {
  const db: Promise<IDBDatabase | null> =
    tenantId !== null && typeof indexedDB !== 'undefined' ? openDb(tenantId).catch(() => null) : Promise.resolve(null)
  // Without a kept copy, the cursors live for this opening only.
  const cursors = new Map<string, Cursor>()

  async function cursor(name: string): Promise<Cursor> {
    const d = await db
    if (!d) return cursors.get(name) ?? cursorOf(null)
    const kept: unknown = await request(d.transaction(META_STORE).objectStore(META_STORE).get(name))
    return isRecord(kept) && typeof kept.time === 'string' && typeof kept.id === 'number' ? { time: kept.time, id: kept.id } : cursorOf(null)
  }

  /** Writes the records (or removes the ids) and the cursor after them in one transaction. */
  async function keep(name: string, after: Cursor, records: Record<string, unknown>[], removed: number[]): Promise<void> {
    cursors.set(name, after)
    const d = await db
    if (!d) return
    const tx = d.transaction([ITEMS_STORE, META_STORE], 'readwrite')
    const items = tx.objectStore(ITEMS_STORE)
    for (const r of records) {
      if (typeof r.id !== 'number' || !Number.isInteger(r.id)) continue
      if ((r.deleted_at ?? null) !== null) items.delete(r.id)
      else items.put(slimRecord(r))
    }
    for (const id of removed) items.delete(id)
    tx.objectStore(META_STORE).put(after, name)
    await done(tx)
  }

  return {
    async read(onPage) {
      const d = await db
      if (!d) return
      let from: IDBKeyRange | undefined
      for (let count = FIRST_READ; ; count = READ_PAGE) {
        const rows: unknown[] = await request(d.transaction(ITEMS_STORE).objectStore(ITEMS_STORE).getAll(from, count))
        if (rows.length > 0) onPage(rows)
        if (rows.length < count) return
        const last = rows[rows.length - 1]
        from = IDBKeyRange.lowerBound(isRecord(last) ? last.id : 0, true)
      }
    },
    async catchUp(onChanged, onDeleted) {
      let at = await cursor(ITEMS_CURSOR)
      // The next page is asked for while this one is kept, as the background sync does.
      const params = (c: Cursor) => ({ ...resourcePageParams(c, null), per_page: PULL_PAGE })
      let page = fetchResourcePage(ITEMS_RESOURCE, params(at))
      for (;;) {
        const rows = await page
        if (rows.length === 0) break
        const after = nextCursor(at, rows[rows.length - 1])
        const full = rows.length >= PULL_PAGE
        if (full) {
          page = fetchResourcePage(ITEMS_RESOURCE, params(after))
          page.catch(() => undefined)
        }
        await keep(ITEMS_CURSOR, after, rows, [])
        at = after
        onChanged(rows)
        if (!full) break
      }
      let deletionsAt = await cursor(DELETIONS_CURSOR)
      for (;;) {
        const entries = await fetchDeletions({ ...deletionsPageParams(deletionsAt), resource: ITEMS_RESOURCE })
        if (entries.length === 0) return
        const ids = entries.filter((e) => e.resource === ITEMS_RESOURCE).map((e) => e.resource_id)
        deletionsAt = deletionsCursorAfter(deletionsAt, entries)
        await keep(DELETIONS_CURSOR, deletionsAt, [], ids)
        onDeleted(ids)
        if (entries.length < SYNC_PAGE_SIZE) return
      }
    },
  }
}

/** The last stock of a warehouse kept in the store, as two parallel lists (a fraction of the answer's size). */
const STOCK_RESOURCE = 'pos/warehouse-stock'

export function keepStock(tenantId: number, warehouseId: number, stock: ReadonlyMap<number, number>): void {
  const record = { item_ids: [...stock.keys()], stock: [...stock.values()] }
  offlineStore.bulkUpsert(tenantId, STOCK_RESOURCE, [{ id: warehouseId, updatedAt: new Date().toISOString(), record }]).catch(() => undefined)
}

export async function keptStock(tenantId: number, warehouseId: number): Promise<Map<number, number> | null> {
  try {
    const kept = await offlineStore.get(tenantId, STOCK_RESOURCE, warehouseId)
    if (!isRecord(kept) || !Array.isArray(kept.item_ids) || !Array.isArray(kept.stock)) return null
    const ids = kept.item_ids
    const qty = kept.stock
    const out = new Map<number, number>()
    for (let i = 0; i < ids.length; i += 1) {
      if (typeof ids[i] === 'number' && typeof qty[i] === 'number') out.set(ids[i] as number, qty[i] as number)
    }
    return out
  } catch {
    return null
  }
}
