import { parseServerTime } from '@shell/format'

// Text formats printed on receipts (bytes and HTML alike).

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']

function wholeCents(value: number): number {
  // The small nudge keeps 1.005 from rounding down through its binary form.
  return Math.round(Math.abs(value) * 100 + 1e-6)
}

/** "Rs 12,34,567.50"; a negative amount as "-Rs 0.40". */
export function formatRupees(value: number): string {
  const amount = Number.isFinite(value) ? value : 0
  const cents = wholeCents(amount)
  const whole = String(Math.floor(cents / 100))
  const fraction = String(cents % 100).padStart(2, '0')
  const last3 = whole.slice(-3)
  const rest = whole.slice(0, -3)
  const grouped = rest ? `${rest.replace(/\B(?=(\d{2})+(?!\d))/g, ',')},${last3}` : last3
  // A value that rounds to zero is not shown as negative.
  const sign = amount < 0 && cents > 0 ? '-' : ''
  return `${sign}Rs ${grouped}.${fraction}`
}

/** Whole quantities without decimals, others with two. */
export function formatQty(value: number): string {
  const qty = Number.isFinite(value) ? value : 0
  return Number.isInteger(qty) ? String(qty) : qty.toFixed(2)
}

/** "5 Jan 2026  2:07 PM" on this computer's clock; "" when the date cannot be read. */
export function formatReceiptDate(value: Date | string): string {
  const date = parseServerTime(value)
  if (!date) return ''
  const hours = date.getHours()
  const h12 = hours % 12 === 0 ? 12 : hours % 12
  const minutes = String(date.getMinutes()).padStart(2, '0')
  const suffix = hours < 12 ? 'AM' : 'PM'
  return `${date.getDate()} ${MONTHS[date.getMonth()]} ${date.getFullYear()}  ${h12}:${minutes} ${suffix}`
}
