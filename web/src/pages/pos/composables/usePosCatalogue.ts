import { computed, markRaw, ref, shallowRef, watch } from 'vue'
import { isDesktopHost } from '@shell/bridge'
import { useConnectionStore } from '@shell/connection'
import { showToast } from '@shell/toasts'
import { errorText } from '@offline/outbox/outboxTexts'
import { CatalogueIndex } from '../catalogueIndex'
import type { PosTab, SearchPage } from '../catalogueIndex'
import type { PosClient } from '../posClient'
import { toStock } from '../posOptions'
import type { PosItem } from '../posTypes'

export const GRID_PAGE = 20

/** The catalogue: its index, the grid's filters and the warehouse's stock. */
export function usePosCatalogue(client: Pick<PosClient, 'warehouseStock'>) {
  const connection = useConnectionStore()
  const index = shallowRef<CatalogueIndex>(new CatalogueIndex([]))
  const query = ref('')
  const tab = ref<PosTab>({ kind: 'all' })
  const companyId = ref<number | null>(null)
  const limit = ref(GRID_PAGE)
  // Bumped when stock changes in place, so the grid's available quantities repaint.
  const stockVersion = ref(0)

  function load(items: PosItem[]): void {
    // 65,000 items must not become reactive proxies; the index and the version counter carry changes.
    index.value = new CatalogueIndex(items.map((i) => markRaw(i)))
  }

  watch([query, tab, companyId], () => {
    limit.value = GRID_PAGE
  })

  const page = computed<SearchPage>(() => index.value.grid({ query: query.value, tab: tab.value, companyId: companyId.value }, limit.value))

  function showMore(): void {
    if (page.value.more) limit.value += GRID_PAGE
  }

  // Only the latest selection's answer may set the stock: an earlier warehouse's can arrive after it.
  let stockRequest = 0

  async function loadStock(warehouseId: number): Promise<void> {
    const mine = ++stockRequest
    // Offline inside the desktop host the last known stock stays.
    if (isDesktopHost() && connection.status !== 'up') return
    try {
      const stock = toStock(await client.warehouseStock(warehouseId))
      if (mine !== stockRequest) return
      let any = false
      for (const item of index.value.items) {
        item.current_stock = stock.get(item.id) ?? 0
        if (item.current_stock > 0) any = true
      }
      stockVersion.value += 1
      if (!any) showToast({ severity: 'info', summary: 'Empty Warehouse', detail: 'No items available in this warehouse.', life: 3000 })
    } catch (error) {
      if (mine !== stockRequest) return
      showToast({ severity: 'error', summary: 'Error Loading Stock', detail: errorText(error, 'Failed to load warehouse stock. Please try again.'), life: 5000 })
    }
  }

  return { index, query, tab, companyId, limit, page, stockVersion, load, showMore, loadStock }
}

export type PosCatalogue = ReturnType<typeof usePosCatalogue>
