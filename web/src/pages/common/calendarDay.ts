// A date picker works in local Date objects; filters and request bodies carry the calendar day as YYYY-MM-DD.

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/

/** The calendar day of `text` as a local midnight, or null when it is not a real YYYY-MM-DD day. */
export function dateOfDay(text: string | null | undefined): Date | null {
  const m = DAY.exec(text ?? '')
  if (!m) return null
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])]
  const date = new Date(y, mo - 1, d)
  return date.getFullYear() === y && date.getMonth() === mo - 1 && date.getDate() === d ? date : null
}

/** The local calendar day of `date` as YYYY-MM-DD; empty text for none. */
export function dayOfDate(date: Date | null | undefined): string {
  if (!(date instanceof Date) || Number.isNaN(date.getTime())) return ''
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${String(date.getFullYear()).padStart(4, '0')}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`
}
