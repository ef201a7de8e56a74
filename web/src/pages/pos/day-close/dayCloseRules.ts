import { formatMoney, parseServerTime } from '@shell/format'
import { isRecord } from '@shell/isRecord'
import type { ToastMessage } from '@shell/toasts'

/** One uninvoiced draft as GET sales/pos-invoices/drafts lists it. */
export interface PosDraft {
  id: number
  customer_name?: string | null
  items_count?: number | null
  line_items?: Array<Record<string, unknown>> | null
  bill_amount?: number | string | null
  payment_summary?: Array<{ name?: string | null; amount?: number | string | null }> | null
  created_by?: string | null
  created_at?: string | null
  [field: string]: unknown
}

export interface DraftFilters {
  party: string
  operator: string | null
  /** Calendar days, YYYY-MM-DD, inclusive. */
  from: string | null
  to: string | null
}

export function draftParty(draft: PosDraft): string {
  const name = typeof draft.customer_name === 'string' ? draft.customer_name.trim() : ''
  return name || 'Walk-in'
}

export function draftItemsCount(draft: PosDraft): number {
  if (typeof draft.items_count === 'number' && Number.isFinite(draft.items_count)) return draft.items_count
  return Array.isArray(draft.line_items) ? draft.line_items.length : 0
}

export function draftPaymentText(draft: PosDraft): string {
  const names = (draft.payment_summary ?? []).map((p) => (typeof p?.name === 'string' ? p.name : '')).filter((n) => n !== '')
  return names.length ? names.join(' + ') : '—'
}

const amount = (value: unknown): number => {
  const n = typeof value === 'string' ? Number(value) : typeof value === 'number' ? value : 0
  return Number.isFinite(n) ? n : 0
}

export function dayCloseDescription(drafts: PosDraft[], loadFailed = false): string {
  if (drafts.length === 0) return loadFailed ? "The server's uninvoiced sales could not be loaded" : 'Uninvoiced sales synced from all counters'
  // Sum in paise so that many two-decimal amounts add up exactly.
  const paise = drafts.reduce((sum, d) => sum + Math.round(amount(d.bill_amount) * 100), 0)
  return `${drafts.length} uninvoiced · ${formatMoney(paise / 100)} — match cash, then create invoices`
}

/** What the drafts table says when it lists nothing: an empty list, or one that could not be loaded. */
export function draftsEmptyText(loadError: string | null): { title: string; detail: string } {
  return loadError === null
    ? { title: 'No uninvoiced sales', detail: 'Everything is invoiced.' }
    : { title: 'Could not load drafts', detail: loadError }
}

/** Milliseconds of a server timestamp (UTC text unless it carries a zone); null when unreadable. */
export function serverTimeMs(value: unknown): number | null {
  if (typeof value !== 'string') return null
  return parseServerTime(value)?.getTime() ?? null
}

/** Start of the first day (00:00:00.000) to the end of the last (23:59:59.999), on this computer's calendar. */
export function dayRange(from: string | null, to: string | null): { start: number | null; end: number | null } {
  const local = (day: string, h: number, m: number, s: number, ms: number) => {
    const [y, mo, d] = day.split('-').map(Number)
    return new Date(y, mo - 1, d, h, m, s, ms).getTime()
  }
  return { start: from ? local(from, 0, 0, 0, 0) : null, end: to ? local(to, 23, 59, 59, 999) : null }
}

export function filterDrafts(drafts: PosDraft[], filters: DraftFilters): PosDraft[] {
  const party = filters.party.trim().toLowerCase()
  const { start, end } = dayRange(filters.from, filters.to)
  return drafts.filter((d) => {
    if (party && !draftParty(d).toLowerCase().includes(party)) return false
    if (filters.operator && (d.created_by ?? '') !== filters.operator) return false
    if (start !== null || end !== null) {
      const t = serverTimeMs(d.created_at)
      if (t === null) return false
      if (start !== null && t < start) return false
      if (end !== null && t > end) return false
    }
    return true
  })
}

export function operatorsOf(drafts: PosDraft[]): string[] {
  return [...new Set(drafts.map((d) => d.created_by ?? '').filter((n) => n !== ''))].sort()
}

export function createInvoicesLabel(count: number): string {
  return count > 0 ? `Create Invoices (${count})` : 'Create Invoices'
}

/** The toast once every conversion of a batch has settled. */
export function conversionToast(ok: number, total: number): ToastMessage {
  const failed = total - ok
  return {
    severity: failed === 0 ? 'success' : 'warn',
    summary: failed === 0 ? 'Invoices created' : 'Some sales failed',
    detail: `${ok} of ${total} invoiced${failed > 0 ? `, ${failed} failed` : ''}.`,
    life: 3000,
  }
}

/** The rows of a drafts answer: a paginator under `data`, or a bare list. */
export function draftsOf(data: unknown): PosDraft[] {
  const rows = isRecord(data) && Array.isArray(data.data) ? data.data : Array.isArray(data) ? data : []
  return rows.filter((r): r is PosDraft => isRecord(r) && typeof r.id === 'number')
}
