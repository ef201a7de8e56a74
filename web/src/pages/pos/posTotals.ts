// The arithmetic of the POS page: round2, available stock, the totals of a cart.
import { round2 } from '@pages/common/documents/lineTotals'
import type { CartLine, DiscountState, PosItem, PosUnit } from './posTypes'

// The documents' round2, so that the counter and the forms round a half paisa alike.
export { round2 }

/** A discount or fare as the cart keeps it: a number, at least 0, round2; anything else is 0. */
export function keptAmount(value: unknown): number {
  return Math.max(0, round2(Number(value) || 0))
}

export function rateOf(unit: Pick<PosUnit, 'conversion_rate'> | null | undefined): number {
  const rate = unit?.conversion_rate
  return typeof rate === 'number' && Number.isFinite(rate) && rate > 0 ? rate : 1
}

/** Stock in a unit; the 0.001 lets a stock such as 2.9999 count as 3. */
export function availableQty(item: Pick<PosItem, 'current_stock'>, conversionRate: number | null | undefined): number {
  const rate = typeof conversionRate === 'number' && conversionRate > 0 ? conversionRate : 1
  return round2((Number(item.current_stock) || 0) / rate + 0.001)
}

/** Up to three decimals, trailing zeros dropped. */
export function formatQty(qty: number): string {
  return String(Number(qty.toFixed(3)))
}

export interface PosTotals {
  subtotal: number
  mrpTotal: number
  savings: number
  discount: number
  factor: number
  taxShown: number
  exclusiveTax: number
  fare: number
  preRound: number
  grandTotal: number
  roundOff: number
}

export function discountAmount(subtotal: number, discount: DiscountState): number {
  const d = Number(discount.input) || 0
  if (d <= 0 || subtotal <= 0) return 0
  const raw = discount.isPercent ? round2((subtotal * d) / 100) : round2(d)
  return Math.min(raw, subtotal)
}

export function computeTotals(lines: readonly CartLine[], discount: DiscountState, fareInput: number): PosTotals {
  let gross = 0
  let mrpGross = 0
  let taxGross = 0
  let exclusiveGross = 0
  for (const line of lines) {
    const amount = line.unitPrice * line.qty
    gross += amount
    mrpGross += round2((line.item.mrp ?? 0) * line.conversion_rate) * line.qty
    const r = Number(line.item.tax_rate) || 0
    if (r > 0) {
      if (line.item.is_tax_inclusive) {
        taxGross += round2((amount * r) / (100 + r))
      } else {
        const tax = (amount * r) / 100
        taxGross += tax
        exclusiveGross += tax
      }
    }
  }
  const subtotal = round2(gross)
  const mrpTotal = round2(mrpGross)
  const savings = round2(Math.max(0, mrpTotal - subtotal))
  const disc = discountAmount(subtotal, discount)
  const factor = subtotal === 0 ? 1 : (subtotal - disc) / subtotal
  const taxShown = round2(factor * taxGross)
  const exclusiveTax = round2(exclusiveGross)
  const fare = round2(Math.max(0, Number(fareInput) || 0))
  const preRound = round2(subtotal - disc + round2(exclusiveTax * factor) + fare)
  const grandTotal = Math.round(preRound)
  const roundOff = round2(grandTotal - preRound)
  return { subtotal, mrpTotal, savings, discount: disc, factor, taxShown, exclusiveTax, fare, preRound, grandTotal, roundOff }
}

/** "Round off" with its sign. */
export function signedAmount(value: number): string {
  const text = Math.abs(value).toFixed(2)
  return value < 0 ? `-${text}` : `+${text}`
}
