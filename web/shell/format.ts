import { DEFAULT_APP_TIMEZONE } from './config'
import { APP_TIMEZONE_KEY } from './storageKeys'
import { dayText } from './dayText'

export function appTimeZone(): string {
  const stored = typeof localStorage === 'undefined' ? null : localStorage.getItem(APP_TIMEZONE_KEY)
  if (stored && isValidTimeZone(stored)) return stored
  return DEFAULT_APP_TIMEZONE
}

function isValidTimeZone(zone: string): boolean {
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: zone })
    return true
  } catch {
    return false
  }
}

/** "Rs " + Indian digit grouping (12,34,567.89) with two decimals, for any finite amount. */
export function formatMoney(value: number | string | null | undefined): string {
  const n = typeof value === 'string' ? Number(value) : value ?? 0
  const amount = Number.isFinite(n) ? (n as number) : 0
  const abs = Math.abs(amount)
  // toFixed writes 1e21 and above with an exponent; such a double is a whole number, written exactly.
  const [whole, fraction] = abs < 1e21 ? abs.toFixed(2).split('.') : [BigInt(abs).toString(), '00']
  const last3 = whole.slice(-3)
  const rest = whole.slice(0, -3)
  const grouped = rest ? `${rest.replace(/\B(?=(\d{2})+(?!\d))/g, ',')},${last3}` : last3
  const sign = amount < 0 && Number(`${whole}.${fraction}`) !== 0 ? '-' : ''
  return `Rs ${sign}${grouped}.${fraction}`
}

interface ZonedParts {
  year: string
  month: string
  day: string
  hour: number
  minute: number
}

export function zonedParts(date: Date, zone = appTimeZone()): ZonedParts {
  const parts = new Intl.DateTimeFormat('en-GB', {
    timeZone: zone,
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).formatToParts(date)
  const get = (type: Intl.DateTimeFormatPartTypes) => parts.find((p) => p.type === type)?.value ?? ''
  return { year: get('year'), month: get('month'), day: get('day'), hour: Number(get('hour')), minute: Number(get('minute')) }
}

const ZONELESS_STAMP = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?$/

/**
 * An instant the service sent. Its timestamps are UTC text without a zone
 * ("YYYY-MM-DD HH:MM:SS[.ffffff]"); read as local time they would be off by the
 * computer's offset. Text that carries a zone keeps it. null when unreadable.
 */
export function parseServerTime(value: Date | string | number | null | undefined): Date | null {
  if (value === null || value === undefined || value === '') return null
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value
  if (typeof value === 'number') return toValidDate(new Date(value))
  const text = value.trim()
  const m = ZONELESS_STAMP.exec(text)
  if (m) {
    const [, y, mo, d, h, mi, s, frac] = m
    const ms = frac ? Number(frac.slice(0, 3).padEnd(3, '0')) : 0
    const date = new Date(Date.UTC(Number(y), Number(mo) - 1, Number(d), Number(h), Number(mi), Number(s ?? 0), ms))
    // Date.UTC rolls 2026-02-31 over into March; such text is not a time.
    return date.getUTCDate() === Number(d) && date.getUTCMonth() === Number(mo) - 1 ? date : null
  }
  if (!/^\d{4}-\d{2}-\d{2}/.test(text)) return null
  return toValidDate(new Date(text))
}

function toValidDate(d: Date): Date | null {
  return Number.isNaN(d.getTime()) ? null : d
}

function toDate(value: Date | string | number): Date | null {
  return parseServerTime(value)
}

/** Date in the app time zone as DD/MM/YYYY; "" for an unreadable value. */
export function formatDate(value: Date | string | number | null | undefined): string {
  if (value === null || value === undefined || value === '') return ''
  // A bare YYYY-MM-DD is a calendar date, not an instant: no time-zone shift.
  if (typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value)) return dayText(value)
  const date = toDate(value)
  if (!date) return ''
  const p = zonedParts(date)
  return `${p.day}/${p.month}/${p.year}`
}

/** Clock time "h:MM AM/PM" of an instant in the app time zone. */
export function formatTime(value: Date | string | number | null | undefined): string {
  if (value === null || value === undefined || value === '') return ''
  const date = toDate(value)
  if (!date) return ''
  const p = zonedParts(date)
  return formatClock(p.hour, p.minute)
}

export function formatDateTime(value: Date | string | number | null | undefined): string {
  const date = formatDate(value)
  const time = typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value) ? '' : formatTime(value)
  return time ? `${date} ${time}` : date
}

/** 24-hour hours and minutes as "h:MM AM/PM", hour 0 shown as 12. */
export function formatClock(hours: number, minutes: number): string {
  const suffix = hours < 12 ? 'AM' : 'PM'
  const h12 = hours % 12 === 0 ? 12 : hours % 12
  return `${h12}:${String(minutes).padStart(2, '0')} ${suffix}`
}

/** Today's date on this computer's clock, YYYY-MM-DD. */
export function localIsoDate(now = new Date()): string {
  const mm = String(now.getMonth() + 1).padStart(2, '0')
  const dd = String(now.getDate()).padStart(2, '0')
  return `${now.getFullYear()}-${mm}-${dd}`
}

/** Today's calendar day in the app time zone, YYYY-MM-DD. */
export function appToday(now = new Date()): string {
  const p = zonedParts(now)
  return `${p.year}-${p.month}-${p.day}`
}
