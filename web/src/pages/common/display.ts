import { formatClock, formatMoney, parseServerTime, zonedParts } from '@shell/format'
import type { Column } from '@app/routing/screenTypes'
import { fieldLabel } from './fieldLabels'

// How values read on the business screens: dates and times in the app time zone.

type DateInput = string | number | Date | null | undefined

function empty(value: DateInput): boolean {
  return value === null || value === undefined || value === ''
}

function instant(value: string | number | Date): Date | null {
  return parseServerTime(value)
}

const CALENDAR_DATE = /^(\d{4})-(\d{2})-(\d{2})$/

/** DD/MM/YYYY; "N/A" when empty, "Invalid Date" when unreadable. */
export function displayDate(value: DateInput): string {
  if (empty(value)) return 'N/A'
  const calendar = typeof value === 'string' ? CALENDAR_DATE.exec(value) : null
  // A bare calendar date names a day, not an instant: no time-zone shift.
  if (calendar) return `${calendar[3]}/${calendar[2]}/${calendar[1]}`
  const d = instant(value as string | number | Date)
  if (!d) return 'Invalid Date'
  const p = zonedParts(d)
  return `${p.day}/${p.month}/${p.year}`
}

/** h:MM AM/PM; empty when empty, "Invalid Date" when unreadable. */
export function displayTime(value: DateInput): string {
  if (empty(value)) return ''
  const d = instant(value as string | number | Date)
  if (!d) return 'Invalid Date'
  const p = zonedParts(d)
  return formatClock(p.hour, p.minute).padStart(8, '0')
}

export function displayDateTime(value: DateInput): string {
  if (empty(value)) return 'N/A'
  if (typeof value === 'string' && CALENDAR_DATE.test(value)) return displayDate(value)
  const d = instant(value as string | number | Date)
  if (!d) return 'Invalid Date'
  return `${displayDate(d)} ${displayTime(d)}`
}

/** A status code as words: "ACTIVE" → "Active", "partially_paid" → "Partially Paid". */
export function statusWord(code: string): string {
  return code
    .split(/[_\s-]+/)
    .filter(Boolean)
    .map((w) => w.charAt(0).toUpperCase() + w.slice(1).toLowerCase())
    .join(' ')
}

/** A party balance: what the party owes us is Dr, what we owe the party is Cr. */
export function drCr(value: number | string): string {
  const n = Number(value)
  if (!Number.isFinite(n) || Math.abs(n) < 0.005) return formatMoney(0)
  return `${formatMoney(Math.abs(n))} ${n > 0 ? 'Dr' : 'Cr'}`
}

/** "1–15 of 4,448": the rows shown and the total, with Indian digit grouping. */
export function rangeText(page: number, perPage: number, total: number): string {
  if (total <= 0) return '0 of 0'
  const first = (page - 1) * perPage + 1
  const last = Math.min(page * perPage, total)
  const group = (n: number) => n.toLocaleString('en-IN')
  return `${group(first)}–${group(last)} of ${group(total)}`
}

function firstPresent(row: Record<string, unknown>, fields: readonly string[]): unknown {
  for (const f of fields) {
    const v = row[f]
    if (v !== undefined && v !== null && v !== '') return v
  }
  return undefined
}

export function cellText(row: Record<string, unknown>, column: Column): string {
  const value = firstPresent(row, column.fields)
  switch (column.kind) {
    case 'date':
      return displayDate(value as DateInput)
    case 'datetime':
      return displayDateTime(value as DateInput)
    case 'money':
      return value === undefined ? '' : formatMoney(value as number | string)
    case 'flag':
      return value === undefined ? '' : value === true || value === 1 || value === '1' ? 'Yes' : 'No'
    case 'status':
      return value === undefined ? '' : statusWord(String(value))
    case 'balance':
      return value === undefined ? '' : drCr(value as number | string)
    case 'party':
      if (value !== undefined) return String(value)
      // A sale without a customer record and without a name is a walk-in.
      return 'customer_id' in row && (row.customer_id === null || row.customer_id === undefined) ? 'Walk-in' : ''
    default:
      if (value === undefined) return ''
      if (typeof value === 'object') return Array.isArray(value) ? `${value.length} entries` : ''
      return String(value)
  }
}

const HIDDEN_KEYS = new Set(['id', 'tenant_id', 'deleted_at', 'search'])
const MONEY_KEY = /(amount|total|price|balance|_value$|^mrp$|^fare$|^round_off$)/

function kindOf(key: string, value: unknown): Column['kind'] {
  if (/_at$/.test(key)) return 'datetime'
  if (/(^|_)date$/.test(key)) return 'date'
  if (typeof value === 'boolean') return 'flag'
  if (MONEY_KEY.test(key) && value !== null && value !== '' && Number.isFinite(Number(value))) return 'money'
  return 'text'
}

/** Columns for a screen without a description: the first plain fields of the first row. */
export function derivedColumns(rows: readonly Record<string, unknown>[], limit = 6): Column[] {
  const first = rows[0]
  if (!first) return []
  return Object.entries(first)
    .filter(([k, v]) => !HIDDEN_KEYS.has(k) && !k.endsWith('_id') && (v === null || typeof v !== 'object'))
    .slice(0, limit)
    .map(([k, v]) => ({ header: fieldLabel(k), fields: [k], kind: kindOf(k, v) }))
}

/**
 * Every plain field of a record, for the read-only detail view. References show by the name the
 * record carries beside them; a bare id means nothing to the reader and is left out.
 */
export function detailFields(row: Record<string, unknown>): Array<{ label: string; text: string }> {
  return Object.entries(row)
    .filter(([k, v]) => !HIDDEN_KEYS.has(k) && !k.endsWith('_id') && (v === null || typeof v !== 'object'))
    .map(([k, v]) => ({ label: fieldLabel(k), text: cellText(row, { header: k, fields: [k], kind: kindOf(k, v) }) || '—' }))
}

/**
 * The totals of the money columns over the rows shown, keyed by each column's first field, so a table
 * footer reads them as it reads a row; null when the columns hold no money.
 */
export function pageTotals(rows: readonly Record<string, unknown>[], columns: readonly Column[]): Record<string, number> | null {
  const money = columns.filter((c) => c.kind === 'money')
  if (!money.length) return null
  const totals: Record<string, number> = {}
  for (const c of money) {
    let sum = 0
    for (const row of rows) {
      const n = Number(firstPresent(row, c.fields) ?? 0)
      if (Number.isFinite(n)) sum += n
    }
    totals[c.fields[0]] = Math.round(sum * 100) / 100
  }
  return totals
}
