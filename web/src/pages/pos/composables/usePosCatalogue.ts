import { computed, markRaw, onScopeDispose, ref, shallowRef, watch } from 'vue'
import { isDesktopHost } from '@shell/bridge'
import { useConnectionStore } from '@shell/connection'
import { localSessionTenant } from '@shell/localSession'
import { showToast } from '@shell/toasts'
import { errorText } from '@offline/outbox/outboxTexts'
import { CatalogueIndex } from '../catalogueIndex'
import type { PosTab, SearchPage } from '../catalogueIndex'
import { applyChanges, inCatalogueOrder, posItemOf } from '../catalogueRows'
import { keepStock, keptStock } from '../catalogueSource'
import type { CatalogueCache } from '../catalogueSource'
import type { PosClient } from '../posClient'
import { toStock } from '../posOptions'
import type { PosItem } from '../posTypes'

export const GRID_PAGE = 20
/** While the catalogue streams in, the index is rebuilt at most this often (a rebuild of 65,000 items is a few frames)… */
const REINDEX_EVERY_MS = 1000
/** …and only once the catalogue has grown by this factor since the last rebuild, so the rebuilds add up to a few whole ones. */
const REINDEX_GROWTH = 2
/**
 * The grid follows the search text once typing pauses this long: a keystroke repaints the field and the
 * suggestions, not twenty cards. An emptied field shows the whole grid at once.
 */
export const GRID_SETTLE_MS = 200

export interface CatalogueLoad {
  /** Settles once the first cards can show (or the catalogue turned out empty). */
  firstCards: Promise<void>
  /** Settles once the kept copy is read and the server's changes are in. */
  complete: Promise<void>
}

/** The catalogue: its index, the grid's filters and the warehouse's stock. */
export function usePosCatalogue(client: Pick<PosClient, 'warehouseStock'>) {
  const connection = useConnectionStore()
  const index = shallowRef<CatalogueIndex>(new CatalogueIndex([]))
  const query = ref('')
  /** The text the grid is searched with: `query`, once typing pauses. */
  const gridQuery = ref('')
  let settleTimer: ReturnType<typeof setTimeout> | null = null
  const tab = ref<PosTab>({ kind: 'all' })
  const companyId = ref<number | null>(null)
  const limit = ref(GRID_PAGE)
  // Bumped when stock changes in place, so the grid's available quantities repaint.
  const stockVersion = ref(0)
  /** False while items are still coming in after the first cards. */
  const complete = ref(true)
  // The selected warehouse's stock, laid over items that arrive after it.
  let stock: ReadonlyMap<number, number> | null = null
  let disposed = false
  let reindexTimer: ReturnType<typeof setTimeout> | null = null
  onScopeDispose(() => {
    disposed = true
    if (reindexTimer !== null) clearTimeout(reindexTimer)
    if (settleTimer !== null) clearTimeout(settleTimer)
  })
  // One timer per pause, not one per keystroke: when it fires early it waits out the rest.
  let typedAt = 0
  function settle(): void {
    const rest = GRID_SETTLE_MS - (performance.now() - typedAt)
    if (rest > 1) {
      settleTimer = setTimeout(settle, rest)
      return
    }
    settleTimer = null
    gridQuery.value = query.value
  }
  watch(query, (text) => {
    if (text.trim() === '') {
      if (settleTimer !== null) clearTimeout(settleTimer)
      settleTimer = null
      gridQuery.value = text
      return
    }
    typedAt = performance.now()
    if (settleTimer === null) settleTimer = setTimeout(settle, GRID_SETTLE_MS)
  })

  function applyStock(items: readonly PosItem[]): boolean {
    let any = false
    if (stock === null) return any
    for (const item of items) {
      item.current_stock = stock.get(item.id) ?? 0
      if (item.current_stock > 0) any = true
    }
    return any
  }

  function load(items: PosItem[]): void {
    // 65,000 items must not become reactive proxies; the index and the version counter carry changes.
    const raw = items.map((i) => markRaw(i))
    applyStock(raw)
    index.value = new CatalogueIndex(raw)
  }

  /**
   * Opens from the kept copy while it catches up with the server: the first page read (or pulled)
   * shows at once, the rest joins the index as it arrives. The server's changes are laid over the
   * kept records once these are all read, so a change is never undone by an older kept row.
   */
  function loadFrom(cache: CatalogueCache, primaryCategoryId: number | null, catchUp: boolean): CatalogueLoad {
    complete.value = false
    const byId = new Map<number, PosItem>()
    let shown = (): void => undefined
    const firstCards = new Promise<void>((resolve) => (shown = resolve))
    let indexedAt = 0
    let indexedSize = 0

    function reindex(): void {
      if (reindexTimer !== null) clearTimeout(reindexTimer)
      reindexTimer = null
      if (disposed) return
      indexedAt = performance.now()
      indexedSize = byId.size
      load(inCatalogueOrder(byId))
      if (byId.size > 0) shown()
    }
    function grew(): void {
      if (indexedAt === 0) reindex()
      else if (reindexTimer === null && byId.size >= indexedSize * REINDEX_GROWTH) {
        reindexTimer = setTimeout(reindex, Math.max(0, REINDEX_EVERY_MS - (performance.now() - indexedAt)))
      }
    }

    let read = false
    const changed: unknown[] = []
    const deleted: number[] = []
    const reading = cache
      .read((records) => {
        for (const record of records) {
          const item = posItemOf(record, primaryCategoryId)
          if (item) byId.set(item.id, item)
        }
        grew()
      })
      .catch((error: unknown) => console.warn('POS: the kept catalogue could not be read:', errorText(error, 'read failed')))
    const catchingUp = catchUp
      ? cache
          .catchUp(
            (records) => {
              if (!read) changed.push(...records)
              else {
                applyChanges(byId, records, [], primaryCategoryId)
                grew()
              }
            },
            (ids) => {
              if (!read) deleted.push(...ids)
              else {
                applyChanges(byId, [], ids, primaryCategoryId)
                grew()
              }
            },
          )
          .catch((error: unknown) => console.warn('POS: catalogue changes not read:', errorText(error, 'catch-up failed')))
      : Promise.resolve()
    const all = (async () => {
      await reading
      read = true
      applyChanges(byId, changed, deleted, primaryCategoryId)
      changed.length = 0
      if (byId.size > 0) grew()
      await catchingUp
      reindex()
      complete.value = true
      shown()
    })()
    return { firstCards: Promise.race([firstCards, all]), complete: all }
  }

  watch([gridQuery, tab, companyId], () => {
    limit.value = GRID_PAGE
  })

  const page = computed<SearchPage>(() => index.value.grid({ query: gridQuery.value, tab: tab.value, companyId: companyId.value }, limit.value))

  function showMore(): void {
    if (page.value.more) limit.value += GRID_PAGE
  }

  function useStock(next: ReadonlyMap<number, number>): boolean {
    stock = next
    const any = applyStock(index.value.items)
    stockVersion.value += 1
    return any || (!complete.value && [...next.values()].some((q) => q > 0))
  }

  // Only the latest selection's answer may set the stock: an earlier warehouse's can arrive after it.
  let stockRequest = 0

  async function loadStock(warehouseId: number): Promise<void> {
    const mine = ++stockRequest
    const tenant = isDesktopHost() ? localSessionTenant() : null
    // Offline inside the desktop host: the stock last loaded for this warehouse.
    if (isDesktopHost() && connection.status !== 'up') {
      const kept = tenant === null ? null : await keptStock(tenant, warehouseId)
      if (kept !== null && mine === stockRequest) useStock(kept)
      return
    }
    try {
      const next = toStock(await client.warehouseStock(warehouseId))
      if (mine !== stockRequest) return
      if (tenant !== null) keepStock(tenant, warehouseId, next)
      if (!useStock(next)) showToast({ severity: 'info', summary: 'Empty Warehouse', detail: 'No items available in this warehouse.', life: 3000 })
    } catch (error) {
      if (mine !== stockRequest) return
      showToast({ severity: 'error', summary: 'Error Loading Stock', detail: errorText(error, 'Failed to load warehouse stock. Please try again.'), life: 5000 })
    }
  }

  return { index, query, tab, companyId, limit, page, stockVersion, complete, load, loadFrom, showMore, loadStock }
}

export type PosCatalogue = ReturnType<typeof usePosCatalogue>
