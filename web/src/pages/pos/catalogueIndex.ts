// The catalogue's search index, built once per options load: trigram postings over each item's
// search text, so a keystroke touches only the items that share the typed text's trigrams.
import type { PosItem } from './posTypes'

export type PosTab = { kind: 'all' } | { kind: 'favourite' } | { kind: 'category'; id: number }

export interface GridFilter {
  query: string
  tab: PosTab
  companyId: number | null
}

export interface SearchPage {
  items: PosItem[]
  /** More matches exist beyond the ones given. */
  more: boolean
}

const GRAM = 3

function grams(text: string): Set<string> {
  const out = new Set<string>()
  for (let i = 0; i + GRAM <= text.length; i += 1) out.add(text.slice(i, i + GRAM))
  return out
}

/** Positions present in every list; lists are ascending. */
function intersect(lists: Int32Array[]): Int32Array {
  const sorted = [...lists].sort((a, b) => a.length - b.length)
  let acc = sorted[0]
  for (let k = 1; k < sorted.length && acc.length > 0; k += 1) {
    const other = sorted[k]
    const next = new Int32Array(acc.length)
    let n = 0
    let j = 0
    for (let i = 0; i < acc.length; i += 1) {
      const v = acc[i]
      while (j < other.length && other[j] < v) j += 1
      if (j === other.length) break
      if (other[j] === v) next[n++] = v
    }
    acc = next.subarray(0, n)
  }
  return acc
}

export class CatalogueIndex {
  readonly items: readonly PosItem[]
  private readonly names: string[]
  private readonly skus: string[]
  private readonly search: string[]
  private readonly postings = new Map<string, Int32Array>()
  private readonly codes = new Map<string, PosItem>()
  // The candidates of the last trigram query; a longer query that extends it only narrows them.
  private lastQuery = ''
  private lastCandidates: Int32Array | null = null

  constructor(items: readonly PosItem[]) {
    this.items = items
    const n = items.length
    this.names = new Array<string>(n)
    this.skus = new Array<string>(n)
    this.search = new Array<string>(n)
    const building = new Map<string, number[]>()
    for (let i = 0; i < n; i += 1) {
      const it = items[i]
      const name = (it.name ?? '').toLowerCase()
      const sku = (it.sku ?? '').toLowerCase()
      const barcode = (it.barcode ?? '').toLowerCase()
      this.names[i] = name
      this.skus[i] = sku
      const text = `${name} ${sku} ${barcode}`
      this.search[i] = text
      for (const g of grams(text)) {
        const list = building.get(g)
        if (list) list.push(i)
        else building.set(g, [i])
      }
      for (const code of [barcode.trim(), sku.trim()]) {
        if (code !== '' && !this.codes.has(code)) this.codes.set(code, it)
      }
    }
    for (const [g, list] of building) this.postings.set(g, Int32Array.from(list))
  }

  /** The item whose barcode or sku equals the text (trimmed, any case). */
  byCode(text: string): PosItem | undefined {
    const code = text.trim().toLowerCase()
    return code === '' ? undefined : this.codes.get(code)
  }

  /** Positions that may contain the text in their search text; null means every item. */
  private candidates(q: string): Int32Array | null {
    if (q.length < GRAM) return null
    if (this.lastCandidates && this.lastQuery !== '' && q.startsWith(this.lastQuery)) {
      const narrowed = this.lastCandidates.filter((i) => this.search[i].includes(q))
      this.lastQuery = q
      this.lastCandidates = narrowed
      return narrowed
    }
    const lists: Int32Array[] = []
    for (const g of grams(q)) {
      const list = this.postings.get(g)
      if (!list) {
        this.lastQuery = q
        this.lastCandidates = new Int32Array(0)
        return this.lastCandidates
      }
      lists.push(list)
    }
    const found = intersect(lists)
    this.lastQuery = q
    this.lastCandidates = found
    return found
  }

  private collect(q: string, limit: number, accept: (i: number) => boolean): SearchPage {
    const out: PosItem[] = []
    const take = (i: number): boolean => {
      if (!accept(i)) return true
      if (out.length === limit) return false
      out.push(this.items[i])
      return true
    }
    const cands = this.candidates(q)
    if (cands === null) {
      for (let i = 0; i < this.items.length; i += 1) if (!take(i)) return { items: out, more: true }
    } else {
      for (let k = 0; k < cands.length; k += 1) if (!take(cands[k])) return { items: out, more: true }
    }
    return { items: out, more: false }
  }

  /** The product grid: name or sku contains the text, in the chosen tab and company. */
  grid(filter: GridFilter, limit: number): SearchPage {
    const q = filter.query.trim().toLowerCase()
    const { tab, companyId } = filter
    return this.collect(q, limit, (i) => {
      const it = this.items[i]
      if (tab.kind === 'favourite' && !it.is_pos_favourite) return false
      if (tab.kind === 'category' && it.category_id !== tab.id) return false
      if (companyId !== null && it.company_id !== companyId) return false
      return q === '' || this.names[i].includes(q) || this.skus[i].includes(q)
    })
  }

  /** The picker's suggestions: name, sku or barcode contains the text. */
  suggest(text: string, limit: number): PosItem[] {
    const q = text.trim().toLowerCase()
    if (q === '') return []
    return this.collect(q, limit, (i) => this.search[i].includes(q)).items
  }
}
