import { ref } from 'vue'
import type { ItemOption } from '@pages/common/documents/itemOptions'
import { matchItems, newItemChoice } from '@pages/common/documents/itemSearch'
import type { NewItemChoice } from '@pages/common/documents/itemSearch'
import type { InvoiceFormState } from './useInvoiceForm'

export type ItemSuggestion = ItemOption | NewItemChoice

export const isNewItemChoice = (s: unknown): s is NewItemChoice => typeof s === 'object' && s !== null && 'create' in s

/**
 * What an item field offers for typed text: the loaded items at once, then those the server finds
 * as well. A new name is offered only once the server has answered that it holds no such item, so
 * that Enter on a far item's name typed quickly does not open the item form.
 */
export function useItemSuggestions(inv: InvoiceFormState, offerNew: () => boolean) {
  const suggestions = ref<ItemSuggestion[]>([])
  let latest = ''

  async function search(query: string): Promise<void> {
    latest = query
    const local = (): ItemOption[] => matchItems(inv.lookup.available.value, query)
    suggestions.value = local()
    const current = await inv.options.searchItems(query)
    if (!current || latest !== query) return
    const matches = local()
    const fresh = offerNew() ? newItemChoice(inv.options.items.value, query) : null
    suggestions.value = fresh ? [...matches, fresh] : matches
  }

  return { suggestions, search }
}
