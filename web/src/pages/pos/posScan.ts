// Telling a barcode scanner from a person typing, by the gaps between keystrokes.
export const SCANNER_MIN_KEYS = 3
export const SCANNER_MAX_AVG_GAP_MS = 35

/** At least 3 keystrokes whose average gap is at most 35 ms. */
export function typedLikeScanner(times: readonly number[]): boolean {
  if (times.length < SCANNER_MIN_KEYS) return false
  const avg = (times[times.length - 1] - times[0]) / (times.length - 1)
  return avg <= SCANNER_MAX_AVG_GAP_MS
}
