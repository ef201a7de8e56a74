import { computed, ref } from 'vue'
import { isRecord } from '@shell/isRecord'
import { showToast } from '@shell/toasts'
import type { PosClient } from '../posClient'
import { defaultUnit, unitPriceFor, unitsOf } from '../posCart'
import { typedLikeScanner } from '../posScan'
import type { PosItem, PosUnit } from '../posTypes'
import type { PosCart } from './usePosCart'
import type { PosCatalogue } from './usePosCatalogue'

export const SUGGESTION_LIMIT = 8

/** The "Search or scan item…" field: suggestions, scans, the chosen item's unit, quantity and price. */
export function usePosPicker(catalogue: PosCatalogue, cart: PosCart, client: Pick<PosClient, 'lookup'>, allowed: () => boolean) {
  const highlight = ref(0)
  const chosen = ref<PosItem | null>(null)
  const unit = ref<PosUnit | null>(null)
  const qty = ref(1)
  const price = ref(0)
  let keyTimes: number[] = []

  // The picker's text is the grid's search text.
  const text = catalogue.query
  const suggestions = computed(() => catalogue.index.value.suggest(text.value, SUGGESTION_LIMIT))

  /** `at`: when the key was pressed, on the clock of `performance.now()` (events' time stamps use it). */
  function type(value: string, at: number = performance.now()): void {
    keyTimes.push(at)
    text.value = value
    highlight.value = 0
  }

  function forgetKeys(): void {
    keyTimes = []
  }

  function choose(item: PosItem): void {
    const u = defaultUnit(item)
    chosen.value = item
    unit.value = u
    qty.value = 1
    price.value = unitPriceFor(item, u)
    forgetKeys()
  }

  function setUnit(next: PosUnit): void {
    if (!chosen.value) return
    unit.value = next
    price.value = unitPriceFor(chosen.value, next)
  }

  function add(): boolean {
    if (!chosen.value || !unit.value || !allowed()) return false
    const ok = cart.addFromPicker(chosen.value, unit.value, qty.value, price.value)
    if (ok) {
      chosen.value = null
      text.value = ''
    }
    return ok
  }

  async function lookup(code: string): Promise<void> {
    try {
      const found = await client.lookup(code)
      const id = isRecord(found) ? Number(found.id) : Number.NaN
      const item = catalogue.index.value.items.find((i) => i.id === id)
      if (item) {
        if (allowed()) cart.addScanned(item)
      } else showToast({ severity: 'warn', summary: 'Not on POS', detail: `"${code}" isn't available on POS`, life: 2500 })
    } catch {
      showToast({ severity: 'warn', summary: 'Not found', detail: `No item matches "${code}"`, life: 2500 })
    }
  }

  /** Enter: an exact barcode or sku, a scanner's code looked up on the server, else the highlighted suggestion. */
  async function enter(): Promise<void> {
    const raw = text.value
    const exact = catalogue.index.value.byCode(raw)
    const scanned = typedLikeScanner(keyTimes)
    if (exact) {
      forgetKeys()
      if (allowed() && cart.addScanned(exact)) text.value = ''
      return
    }
    if (raw.trim() !== '' && scanned) {
      forgetKeys()
      text.value = ''
      await lookup(raw.trim())
      return
    }
    const pick = suggestions.value[highlight.value]
    if (pick) choose(pick)
  }

  return {
    text,
    suggestions,
    highlight,
    chosen,
    unit,
    qty,
    price,
    units: computed(() => (chosen.value ? unitsOf(chosen.value) : [])),
    type,
    choose,
    setUnit,
    add,
    enter,
    forgetKeys,
    move(step: 1 | -1): void {
      const n = suggestions.value.length
      if (n > 0) highlight.value = (highlight.value + step + n) % n
    },
    cancel(): void {
      chosen.value = null
    },
    setQty(value: number): void {
      qty.value = value
    },
    setPrice(value: number): void {
      price.value = value
    },
  }
}

export type PosPicker = ReturnType<typeof usePosPicker>
