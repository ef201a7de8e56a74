import { computed, shallowRef, watch } from 'vue'
import type { Ref } from 'vue'
import type { ItemOption } from '@pages/common/documents/itemOptions'
import type { StockFacts } from '@pages/common/documents/documentSchemas'
import { loadStockFacts, loadWarehouseItemIds, loadWarehouseStock, lookupItem } from './invoiceApi'
import type { InvoiceOptionsState } from './useInvoiceOptions'

export type ScanOutcome =
  | { kind: 'found'; item: ItemOption }
  | { kind: 'not-in-warehouse'; code: string }
  | { kind: 'not-found'; code: string }

/** Items of the chosen warehouse, their stock facts, and the barcode look-up. */
export function useItemLookup(options: InvoiceOptionsState, warehouseId: Ref<number | null>) {
  const warehouseItems = shallowRef<Set<number> | null>(null)
  const stock = shallowRef(new Map<number, StockFacts>())
  // Answers for a warehouse the user has since left are dropped.
  let generation = 0

  watch(
    warehouseId,
    async (id) => {
      const mine = ++generation
      stock.value = new Map()
      warehouseItems.value = null
      if (id === null) return
      try {
        const ids = await loadWarehouseItemIds(id)
        if (mine === generation) warehouseItems.value = ids
      } catch {
        // The list stays unfiltered; stock facts still come per item.
      }
    },
    { immediate: true },
  )

  /** Active items, and with a warehouse only those in its list. */
  const available = computed(() => {
    const list = warehouseItems.value
    return options.items.value.filter((i) => i.is_active && (!list || list.has(i.id)))
  })

  async function fetchStock(itemId: number): Promise<void> {
    const wh = warehouseId.value
    if (wh === null) return
    const mine = generation
    try {
      const facts = await loadStockFacts(wh, itemId)
      if (mine !== generation) return
      const next = new Map(stock.value)
      next.set(itemId, facts)
      stock.value = next
    } catch {
      // Unknown stock does not block; the server refuses an oversell itself.
    }
  }

  /**
   * The facts of many items (a loaded document's lines) in one request: the warehouse's stock list.
   * An item the list leaves out has none in stock there, as its own answer would say.
   */
  async function refreshAll(itemIds: Iterable<number>): Promise<void> {
    const wh = warehouseId.value
    const ids = [...new Set(itemIds)]
    if (wh === null || ids.length === 0) return
    const mine = generation
    try {
      const levels = await loadWarehouseStock(wh)
      if (mine !== generation) return
      const next = new Map(stock.value)
      for (const id of ids) next.set(id, levels.get(id) ?? { current_stock: 0, threshold_qty: null })
      stock.value = next
    } catch {
      // Unknown stock does not block; the server refuses an oversell itself.
    }
  }

  function joinWarehouse(itemId: number): void {
    if (warehouseItems.value) warehouseItems.value = new Set([...warehouseItems.value, itemId])
  }

  async function scan(code: string): Promise<ScanOutcome> {
    const record = await lookupItem(code)
    if (!record) return { kind: 'not-found', code }
    const item = options.itemById.value.get(record.id) ?? options.adoptItem(record)
    if (warehouseItems.value && !warehouseItems.value.has(item.id)) return { kind: 'not-in-warehouse', code }
    return { kind: 'found', item }
  }

  return { available, stock, fetchStock, refreshAll, joinWarehouse, scan }
}

export type ItemLookup = ReturnType<typeof useItemLookup>
