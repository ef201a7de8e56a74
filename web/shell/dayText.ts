// Calendar days as the user reads and types them (DD/MM/YYYY) and as the service takes them
// (YYYY-MM-DD). Pure: no clock, no time zone.

const ISO_DAY = /^(\d{4})-(\d{2})-(\d{2})$/
const TYPED_DAY = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/

function realDay(y: number, m: number, d: number): boolean {
  if (m < 1 || m > 12 || d < 1) return false
  const leap = (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0
  const days = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1]
  return d <= days
}

const pad = (n: number, width = 2) => String(n).padStart(width, '0')

/** "2026-11-17" → "17/11/2026"; empty text for text that is not a real YYYY-MM-DD day. */
export function dayText(iso: string | null | undefined): string {
  const m = ISO_DAY.exec(iso ?? '')
  if (!m || !realDay(Number(m[1]), Number(m[2]), Number(m[3]))) return ''
  return `${m[3]}/${m[2]}/${m[1]}`
}

/** "17/11/2026" (also 17-11-2026, 17.11.2026, 7/1/2026) → "2026-11-17"; null when it names no real day. */
export function parseDayText(text: string | null | undefined): string | null {
  const m = TYPED_DAY.exec((text ?? '').trim())
  if (!m) return null
  const [d, mo, y] = [Number(m[1]), Number(m[2]), Number(m[3])]
  return realDay(y, mo, d) ? `${pad(y, 4)}-${pad(mo)}-${pad(d)}` : null
}

/** The first and last day of the month `iso` falls in, both YYYY-MM-DD. */
export function monthOf(iso: string): { from: string; to: string } {
  const m = ISO_DAY.exec(iso)
  if (!m) throw new Error(`not a day: ${iso}`)
  const [y, mo] = [Number(m[1]), Number(m[2])]
  let last = 31
  while (!realDay(y, mo, last)) last -= 1
  return { from: `${m[1]}-${m[2]}-01`, to: `${m[1]}-${m[2]}-${pad(last)}` }
}
