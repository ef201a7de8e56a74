// Which items the item field offers for typed text, and in which order.

/**
 * The server's list parameters for typed text. Names in ascending order put a name typed in full
 * before the longer names it begins (#2 before #20 … #2999), so one page of 30 always holds it.
 */
export const ITEM_SEARCH = (text: string) => ({ search: text, per_page: 30, sort_by: 'name', sort_order: 'asc' }) as const

export interface SearchableItem {
  name: string
  sku: string | null
  barcode: string | null
}

/**
 * Items whose name contains the text, or whose SKU or barcode is the text. The one the user typed in
 * full (name, SKU or barcode) comes first, then names that start with the text, then the rest in
 * their list order, so Enter on a complete name never takes a longer name listed before it.
 */
export function matchItems<T extends SearchableItem>(items: readonly T[], typed: string, limit = 30): T[] {
  const code = typed.trim()
  const q = code.toLowerCase()
  if (!q) return items.slice(0, limit)
  const rank = (i: T): number => {
    const name = i.name.toLowerCase()
    if (name === q || (i.sku ?? '').toLowerCase() === q || (i.barcode ?? '') === code) return 0
    if (name.startsWith(q)) return 1
    if (name.includes(q)) return 2
    return -1
  }
  return items
    .map((item, at) => ({ item, at, rank: rank(item) }))
    .filter((c) => c.rank >= 0)
    .sort((a, b) => a.rank - b.rank || a.at - b.at)
    .slice(0, limit)
    .map((c) => c.item)
}

/** The entry that creates an item from typed text. */
export interface NewItemChoice {
  create: string
  name: string
}

/**
 * A typed name that names no item (ignoring case and surrounding blanks) can become a new item; a
 * name, SKU or barcode of an item the list holds cannot.
 */
export function newItemChoice(items: readonly SearchableItem[], typed: string): NewItemChoice | null {
  const name = typed.trim()
  const q = name.toLowerCase()
  if (!q) return null
  if (items.some((i) => i.name.toLowerCase() === q || (i.sku ?? '').toLowerCase() === q || (i.barcode ?? '') === name)) return null
  return { create: name, name: `New item "${name}"…` }
}
