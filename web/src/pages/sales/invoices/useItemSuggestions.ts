import { ref } from 'vue'
import type { ItemOption } from '@pages/common/documents/itemOptions'
import { matchItems, newItemChoice } from '@pages/common/documents/itemSearch'
import type { NewItemChoice } from '@pages/common/documents/itemSearch'
import type { InvoiceFormState } from './useInvoiceForm'

export type ItemSuggestion = ItemOption | NewItemChoice

export const isNewItemChoice = (s: unknown): s is NewItemChoice => typeof s === 'object' && s !== null && 'create' in s

/**
 * What an item field offers for typed text: the loaded items and those the server finds, shown
 * together once the server has answered (the list is set once per search, so that the field's first
 * option is highlighted for Enter). A new name is offered only when the server holds no such item.
 * An answer overtaken by later typing is dropped.
 */
export function useItemSuggestions(inv: InvoiceFormState, offerNew: () => boolean) {
  const suggestions = ref<ItemSuggestion[]>([])
  let latest = ''

  async function search(query: string): Promise<void> {
    latest = query
    const answered = await inv.options.searchItems(query)
    if (latest !== query) return
    const matches: ItemSuggestion[] = matchItems(inv.lookup.available.value, query)
    const fresh = answered && offerNew() ? newItemChoice(inv.options.items.value, query) : null
    suggestions.value = fresh ? [...matches, fresh] : matches
  }

  return { suggestions, search }
}
