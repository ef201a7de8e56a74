// The catalogue's search index, built once per options load.
// - Texts of three or more characters: a posting list per trigram (hashed into a fixed table, built
//   with two counting passes over typed arrays); a keystroke walks the shortest list among the
//   text's trigrams and checks only those items, stopping once the page of results is full.
// - Shorter texts match most of the catalogue: one native substring scan of a joined text (all
//   items, or those of one tab and company) that stops as soon as the page is full.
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

const SEP = '\u0001'
const GRAM = 3
const BUCKET_BITS = 20
const BUCKETS = 1 << BUCKET_BITS

function gramHash(text: string, at: number): number {
  return (Math.imul(Math.imul(text.charCodeAt(at), 0x9e3779b1) ^ text.charCodeAt(at + 1), 0x85ebca6b) ^ text.charCodeAt(at + 2)) & (BUCKETS - 1)
}

/** Item positions per trigram bucket, ascending, each item at most once per bucket. */
class Postings {
  private readonly offsets = new Int32Array(BUCKETS + 1)
  private readonly list: Int32Array

  constructor(texts: readonly string[]) {
    const seen = new Int32Array(BUCKETS).fill(-1)
    const counts = this.offsets
    for (let i = 0; i < texts.length; i += 1) {
      const t = texts[i]
      for (let j = 0; j + GRAM <= t.length; j += 1) {
        const h = gramHash(t, j)
        if (seen[h] !== i) {
          seen[h] = i
          counts[h + 1] += 1
        }
      }
    }
    for (let h = 0; h < BUCKETS; h += 1) counts[h + 1] += counts[h]
    this.list = new Int32Array(counts[BUCKETS])
    const fill = counts.slice(0, BUCKETS)
    seen.fill(-1)
    for (let i = 0; i < texts.length; i += 1) {
      const t = texts[i]
      for (let j = 0; j + GRAM <= t.length; j += 1) {
        const h = gramHash(t, j)
        if (seen[h] !== i) {
          seen[h] = i
          this.list[fill[h]++] = i
        }
      }
    }
  }

  /** The shortest bucket among the text's trigrams: every item containing the text is in it. */
  candidates(q: string): Int32Array {
    let best = -1
    let bestSize = Infinity
    for (let j = 0; j + GRAM <= q.length; j += 1) {
      const h = gramHash(q, j)
      const size = this.offsets[h + 1] - this.offsets[h]
      if (size < bestSize) {
        best = h
        bestSize = size
      }
    }
    return this.list.subarray(this.offsets[best], this.offsets[best + 1])
  }
}

/** One searchable text over a list of items. */
class View {
  readonly text: string
  readonly starts: Int32Array

  constructor(
    readonly items: readonly PosItem[],
    field: (i: number) => string,
    positions: readonly number[],
  ) {
    this.starts = new Int32Array(positions.length)
    const parts = new Array<string>(positions.length)
    let at = 0
    for (let k = 0; k < positions.length; k += 1) {
      this.starts[k] = at
      parts[k] = field(positions[k]) + SEP
      at += parts[k].length
    }
    this.text = parts.join('')
  }

  private itemAt(offset: number): number {
    let lo = 0
    let hi = this.starts.length - 1
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1
      if (this.starts[mid] <= offset) lo = mid
      else hi = mid - 1
    }
    return lo
  }

  find(q: string, limit: number): SearchPage {
    const out: PosItem[] = []
    if (q === '') {
      return { items: this.items.slice(0, limit), more: this.items.length > limit }
    }
    let from = 0
    for (;;) {
      const hit = this.text.indexOf(q, from)
      if (hit < 0) return { items: out, more: false }
      const k = this.itemAt(hit)
      if (out.length === limit) return { items: out, more: true }
      out.push(this.items[k])
      from = k + 1 < this.starts.length ? this.starts[k + 1] : this.text.length
    }
  }
}

function viewKey(tab: PosTab, companyId: number | null): string {
  return `${tab.kind === 'category' ? `c${tab.id}` : tab.kind}|${companyId ?? ''}`
}

export class CatalogueIndex {
  readonly items: readonly PosItem[]
  private readonly names: string[]
  private readonly skus: string[]
  private readonly barcodes: string[]
  private readonly codes = new Map<string, PosItem>()
  private readonly search: string[]
  private readonly postings: Postings
  private readonly suggestView: View
  // Grid views by tab and company, made when first asked for.
  private readonly gridViews = new Map<string, View>()

  constructor(items: readonly PosItem[]) {
    this.items = items
    const n = items.length
    this.names = new Array<string>(n)
    this.skus = new Array<string>(n)
    this.barcodes = new Array<string>(n)
    this.search = new Array<string>(n)
    const all = new Array<number>(n)
    for (let i = 0; i < n; i += 1) {
      const it = items[i]
      this.names[i] = (it.name ?? '').toLowerCase()
      this.skus[i] = (it.sku ?? '').toLowerCase()
      this.barcodes[i] = (it.barcode ?? '').toLowerCase()
      // The search text of an item: its name, sku and barcode joined by spaces.
      this.search[i] = `${this.names[i]} ${this.skus[i]} ${this.barcodes[i]}`
      all[i] = i
      for (const code of [this.barcodes[i].trim(), this.skus[i].trim()]) {
        if (code !== '' && !this.codes.has(code)) this.codes.set(code, it)
      }
    }
    this.postings = new Postings(this.search)
    this.suggestView = new View(items, (i) => this.search[i], all)
  }

  /** The item whose barcode or sku equals the text (trimmed, any case). */
  byCode(text: string): PosItem | undefined {
    const code = text.trim().toLowerCase()
    return code === '' ? undefined : this.codes.get(code)
  }

  private gridView(tab: PosTab, companyId: number | null): View {
    const key = viewKey(tab, companyId)
    const known = this.gridViews.get(key)
    if (known) return known
    const positions: number[] = []
    for (let i = 0; i < this.items.length; i += 1) {
      const it = this.items[i]
      if (tab.kind === 'favourite' && !it.is_pos_favourite) continue
      if (tab.kind === 'category' && it.category_id !== tab.id) continue
      if (companyId !== null && it.company_id !== companyId) continue
      positions.push(i)
    }
    // Name and sku apart, so that a text never matches across the two.
    const view = new View(
      positions.map((i) => this.items[i]),
      (i) => `${this.names[i]}${SEP}${this.skus[i]}`,
      positions,
    )
    this.gridViews.set(key, view)
    return view
  }

  private fromPostings(q: string, limit: number, accept: (i: number) => boolean): SearchPage {
    const out: PosItem[] = []
    const cands = this.postings.candidates(q)
    for (let k = 0; k < cands.length; k += 1) {
      const i = cands[k]
      if (!accept(i)) continue
      if (out.length === limit) return { items: out, more: true }
      out.push(this.items[i])
    }
    return { items: out, more: false }
  }

  /** The product grid: name or sku contains the text, in the chosen tab and company. */
  grid(filter: GridFilter, limit: number): SearchPage {
    const q = filter.query.trim().toLowerCase()
    const { tab, companyId } = filter
    if (q.length < GRAM) return this.gridView(tab, companyId).find(q, limit)
    return this.fromPostings(q, limit, (i) => {
      const it = this.items[i]
      if (tab.kind === 'favourite' && !it.is_pos_favourite) return false
      if (tab.kind === 'category' && it.category_id !== tab.id) return false
      if (companyId !== null && it.company_id !== companyId) return false
      return this.names[i].includes(q) || this.skus[i].includes(q)
    })
  }

  /** The picker's suggestions: name, sku or barcode contains the text. */
  suggest(text: string, limit: number): PosItem[] {
    const q = text.trim().toLowerCase()
    if (q === '') return []
    if (q.length < GRAM) return this.suggestView.find(q, limit).items
    return this.fromPostings(q, limit, (i) => this.search[i].includes(q)).items
  }
}
