// Numbers typed into amount and quantity fields. Number() takes "0x10" as 16, "1e1" as 10 and
// "1e308" as a value no total survives; a field takes only a plain decimal within its range.

/** The largest money amount a field takes: Rs 99,99,99,999.99. */
export const MAX_AMOUNT = 999_999_999.99
/** The largest quantity a line takes. */
export const MAX_QUANTITY = 999_999

const PLAIN_DECIMAL = /^(?:\d+(?:\.\d*)?|\.\d+)$/

/**
 * A plain non-negative decimal ("12", "12.50", ".5", "2.") or a finite number, from 0 to `max`;
 * null for anything else: signs, exponents, hexadecimal, grouping commas, blanks, Infinity.
 */
export function plainDecimal(input: unknown, max: number): number | null {
  let n: number
  if (typeof input === 'number') n = input
  else if (typeof input === 'string' && PLAIN_DECIMAL.test(input.trim())) n = Number(input.trim())
  else return null
  return Number.isFinite(n) && n >= 0 && n <= max ? n : null
}
