/** Money as whole paise: every sum and split in the GST figures is done on integers. */

/** Rupees (as stored, a two-decimal number) to paise; 15 significant digits drop the binary error of x × 100. */
export const paisa = (rupees: unknown): number => {
  const v = Number(rupees);
  return Number.isFinite(v) ? Math.round(Number((v * 100).toPrecision(15))) : 0;
};

/** Paise back to rupees for the JSON answers (the nearest double of a two-decimal amount). */
export const rupees = (p: number): number => p / 100;

/**
 * Splits `total` paise over `weights` in proportion, largest remainder first, so the parts add up
 * to the total exactly. Ties go to the earlier part.
 */
export function share(total: number, weights: number[]): number[] {
  const sum = weights.reduce((s, w) => s + w, 0);
  if (weights.length === 0) return [];
  if (sum === 0) return weights.map((_, i) => (i === 0 ? total : 0));
  const sign = total < 0 ? -1 : 1;
  const abs = Math.abs(total);
  const exact = weights.map((w) => (abs * w) / sum);
  const parts = exact.map((x) => Math.floor(x));
  let left = abs - parts.reduce((s, p) => s + p, 0);
  const order = exact.map((x, i) => ({ i, r: x - Math.floor(x) })).sort((a, b) => b.r - a.r || a.i - b.i);
  for (let k = 0; left > 0; k = (k + 1) % order.length, left--) parts[order[k].i] += 1;
  return parts.map((p) => sign * p);
}

/** Indian digit grouping of whole paise: 123456789 → "12,34,567.89"; negatives carry a leading "-". */
export function indianAmount(p: number): string {
  const neg = p < 0;
  const abs = Math.abs(p);
  const whole = String(Math.floor(abs / 100));
  const frac = String(abs % 100).padStart(2, '0');
  const last3 = whole.slice(-3);
  const rest = whole.slice(0, -3).replace(/\B(?=(\d{2})+(?!\d))/g, ',');
  return `${neg ? '-' : ''}${rest ? `${rest},${last3}` : last3}.${frac}`;
}
