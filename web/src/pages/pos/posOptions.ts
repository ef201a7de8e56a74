// Reading the options answer and the other server answers the page uses, leniently: one odd
// member never stops the counter.
import { isRecord } from '@shell/isRecord'
import type { CreditNote, NamedOption, PosCustomer, PosItem, PosOptions, PosPaymentDefault, PosUnit } from './posTypes'

const num = (v: unknown, fallback = 0): number => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : Number.NaN
  return Number.isFinite(n) ? n : fallback
}
const numOrNull = (v: unknown): number | null => {
  const n = num(v, Number.NaN)
  return Number.isFinite(n) ? n : null
}
const text = (v: unknown): string => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '')
const textOrNull = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : typeof v === 'number' ? String(v) : null)
const list = (v: unknown): Record<string, unknown>[] => (Array.isArray(v) ? v.filter(isRecord) : [])

function unit(u: Record<string, unknown>): PosUnit {
  return { id: num(u.id), name: text(u.name), conversion_rate: numOrNull(u.conversion_rate), is_base: u.is_base === true }
}

export function toItem(i: Record<string, unknown>): PosItem {
  return {
    id: num(i.id),
    name: text(i.name),
    sku: textOrNull(i.sku),
    barcode: textOrNull(i.barcode),
    units: list(i.units).map(unit),
    default_sales_unit_id: numOrNull(i.default_sales_unit_id),
    unit_id: numOrNull(i.unit_id),
    unit_name: textOrNull(i.unit_name),
    sale_price: num(i.sale_price),
    mrp: numOrNull(i.mrp),
    current_stock: num(i.current_stock),
    tax_id: numOrNull(i.tax_id),
    tax_rate: numOrNull(i.tax_rate),
    is_tax_inclusive: i.is_tax_inclusive === true || i.is_tax_inclusive === 1,
    category_id: numOrNull(i.category_id),
    company_id: numOrNull(i.company_id),
    is_pos_favourite: i.is_pos_favourite === true || i.is_pos_favourite === 1,
    pos_price_warning: i.pos_price_warning === true || i.pos_price_warning === 1,
  }
}

const named = (o: Record<string, unknown>): NamedOption => ({ id: num(o.id), name: text(o.name) })

export function toCustomer(c: Record<string, unknown>): PosCustomer {
  return { id: num(c.id), name: text(c.name), phone: textOrNull(c.phone) }
}

function paymentDefault(v: unknown): PosPaymentDefault | null {
  if (!isRecord(v)) return null
  return { id: num(v.id), name: text(v.name), type: text(v.type), has_cheque_facility: v.has_cheque_facility === true }
}

export function toOptions(data: unknown): PosOptions {
  const d = isRecord(data) ? data : {}
  return {
    items: list(d.items).map(toItem),
    categories: list(d.categories).map((c) => ({ ...named(c), image_urls: isRecord(c.image_urls) ? { thumb: textOrNull(c.image_urls.thumb) } : null })),
    companies: list(d.companies).map(named),
    warehouses: list(d.warehouses).map(named),
    customers: list(d.customers).map(toCustomer),
    system_cash_payment_method: isRecord(d.system_cash_payment_method) ? named(d.system_cash_payment_method) : null,
    pos_payment_default: paymentDefault(d.pos_payment_default),
    primary_price_category: isRecord(d.primary_price_category) ? named(d.primary_price_category) : null,
  }
}

/** `warehouse_items` of the stock answer as item id → stock. */
export function toStock(data: unknown): Map<number, number> {
  const rows = isRecord(data) ? list(data.warehouse_items) : []
  return new Map(rows.map((r) => [num(r.item_id), num(r.current_stock)]))
}

export function toCreditNotes(rows: unknown[]): CreditNote[] {
  return rows.filter(isRecord).map((r) => ({
    id: num(r.id),
    invoice_id: typeof r.invoice_id === 'number' || typeof r.invoice_id === 'string' ? r.invoice_id : null,
    amount: num(r.amount),
  }))
}

export interface ShiftContext {
  enforced: boolean
  canBypass: boolean
  warnMinutes: number
  scheduledEnd: Date | null
}

export function toShiftContext(data: unknown): ShiftContext {
  const d = isRecord(data) ? data : {}
  const schedule = isRecord(d.schedule) ? d.schedule : {}
  const window = isRecord(schedule.current_window) ? schedule.current_window : {}
  const shift = isRecord(d.active_shift) ? d.active_shift : {}
  const end = typeof shift.scheduled_end_at === 'string' ? new Date(shift.scheduled_end_at) : null
  return {
    enforced: schedule.enforced === true,
    canBypass: schedule.can_bypass === true,
    warnMinutes: num(window.warn_minutes),
    scheduledEnd: end && !Number.isNaN(end.getTime()) ? end : null,
  }
}

export type ShiftState = { kind: 'open' } | { kind: 'ending'; minutesLeft: number } | { kind: 'ended' }

/** Where the page clock stands in the shift window. */
export function shiftState(ctx: ShiftContext | null, now: Date): ShiftState {
  if (!ctx || !ctx.enforced || ctx.canBypass || ctx.scheduledEnd === null) return { kind: 'open' }
  const left = ctx.scheduledEnd.getTime() - now.getTime()
  if (left <= 0) return { kind: 'ended' }
  if (left <= ctx.warnMinutes * 60_000) return { kind: 'ending', minutesLeft: Math.ceil(left / 60_000) }
  return { kind: 'open' }
}

export function shiftBanner(state: ShiftState): string | null {
  if (state.kind === 'ending') return `Shift ends in ${state.minutesLeft}m — wrap up and count your drawer.`
  if (state.kind === 'ended') return 'Shift window ended — count your cash and close the shift.'
  return null
}

export const SHIFT_ENDED_NOTICE = { severity: 'error', summary: 'Shift window ended', detail: 'Count your cash and close the shift to continue billing.', life: 3000 } as const
