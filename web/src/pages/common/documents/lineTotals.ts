// Line and bill arithmetic shared by the document forms (sales invoice, purchase bill, and the
// orders / returns that follow them). Pure: numbers in, numbers out; no Vue, no REST.
//
// Money is kept as JS numbers. Values are computed exactly as the rules state them and only
// rounded where a rule says round2; `toPaise`-style noise clean-up happens at the edges
// (what is shown and what is sent), never in the middle of a computation.

/** A number, or 0 for null / undefined / NaN / ±Infinity. */
export function num(x: number | null | undefined): number {
  return typeof x === 'number' && Number.isFinite(x) ? x : 0
}

/** 0 instead of -0, so that displays and bodies never carry "-0". */
const noNegZero = (x: number): number => (x === 0 ? 0 : x)

/**
 * Round to the paisa, halves up. x × 100 carries the binary error of x (1.005 × 100 is
 * 100.49999999999999, 4.015 × 100 is 401.49999999999994); 15 significant digits drop that error
 * and keep every real fraction of a paisa. A fixed increment such as Number.EPSILON is too
 * small above 2 rupees.
 */
export function round2(x: number | null | undefined): number {
  return noNegZero(Math.round(Number((num(x) * 100).toPrecision(15))) / 100)
}

// ---------------------------------------------------------------- units and prices

/** Conversion rate of a unit to the base unit; 1 when missing, zero or negative. */
export function conversionRateOf(rate: number | null | undefined): number {
  const r = num(rate)
  return r > 0 ? r : 1
}

/** Unit price of a chosen unit from a price per base unit: round2(price × rate). */
export function unitPriceFor(pricePerBaseUnit: number | null | undefined, conversionRate: number | null | undefined): number {
  return round2(num(pricePerBaseUnit) * conversionRateOf(conversionRate))
}

/** Price after changing a line's unit: price ÷ old rate gives the base price, times the new rate, round2. */
export function rescaleUnitPrice(
  unitPrice: number | null | undefined,
  oldRate: number | null | undefined,
  newRate: number | null | undefined,
): number {
  return round2((num(unitPrice) / conversionRateOf(oldRate)) * conversionRateOf(newRate))
}

// ---------------------------------------------------------------- one line

/** Gross value of a line: quantity × unit price (not rounded). */
export function lineAmount(quantity: number | null | undefined, unitPrice: number | null | undefined): number {
  return num(quantity) * num(unitPrice)
}

/**
 * Tax of a line amount A at rate R percent. Inclusive: the tax inside A, A − A ÷ (1 + R/100).
 * Exclusive: A × R / 100 on top. No rate (null): none.
 */
export function lineTax(amount: number, ratePercent: number | null | undefined, inclusive: boolean): number {
  if (ratePercent == null) return 0
  const a = num(amount)
  const r = num(ratePercent)
  if (r === 0) return 0
  return inclusive ? a - a / (1 + r / 100) : (a * r) / 100
}

/** Amount of a line net of the tax it carries (inclusive lines) — the taxable value. */
export function lineTaxableValue(amount: number, ratePercent: number | null | undefined, inclusive: boolean): number {
  const a = num(amount)
  return inclusive ? a - lineTax(a, ratePercent, true) : a
}

/** MRP of one unit of the line's unit: MRP per base unit × conversion rate; null without an MRP. */
export function unitMrp(mrp: number | null | undefined, conversionRate: number | null | undefined): number | null {
  if (mrp == null || !Number.isFinite(mrp) || mrp <= 0) return null
  return mrp * conversionRateOf(conversionRate)
}

/**
 * Discount of a line's rate against its MRP in percent, one decimal; null when there is no MRP
 * or the rate is not below it (nothing to show).
 */
export function lineDiscountOnMrp(mrpOfUnit: number | null | undefined, unitPrice: number | null | undefined): number | null {
  if (mrpOfUnit == null || !Number.isFinite(mrpOfUnit) || mrpOfUnit <= 0) return null
  const rate = num(unitPrice)
  if (rate >= mrpOfUnit) return null
  return noNegZero(Math.round(((mrpOfUnit - rate) / mrpOfUnit) * 1000 + Number.EPSILON) / 10)
}

// ---------------------------------------------------------------- a set of lines

export interface LineFigures {
  quantity: number | null | undefined
  unitPrice: number | null | undefined
  /** Tax rate in percent; null for a line without a tax. */
  taxRate: number | null | undefined
  taxInclusive: boolean
}

export interface LineSums {
  /** Σ quantity × unit price. */
  subtotal: number
  /** Σ line taxes. */
  allTax: number
  /** Σ line taxes of lines that are not tax-inclusive (the tax added on top). */
  exclusiveTax: number
}

export function sumLines(lines: readonly LineFigures[]): LineSums {
  let subtotal = 0
  let allTax = 0
  let exclusiveTax = 0
  for (const line of lines) {
    const amount = lineAmount(line.quantity, line.unitPrice)
    const tax = lineTax(amount, line.taxRate, line.taxInclusive)
    subtotal += amount
    allTax += tax
    if (!line.taxInclusive) exclusiveTax += tax
  }
  return { subtotal, allTax, exclusiveTax }
}

// ---------------------------------------------------------------- bill discount

export type BillDiscountType = 'percent' | 'flat'

export interface BillDiscount {
  type: BillDiscountType | null | undefined
  value: number | null | undefined
}

export interface DiscountResult {
  discount: number
  /** (subtotal − discount) ÷ subtotal; 1 without a discount. */
  ratio: number
}

/**
 * Bill discount on a subtotal. No type, a value ≤ 0 or a subtotal ≤ 0: none (ratio 1).
 * Percent: round2(subtotal × value / 100); flat: round2(value); capped at the subtotal.
 */
export function billDiscount(subtotal: number, discount: BillDiscount | null | undefined): DiscountResult {
  const s = num(subtotal)
  const value = num(discount?.value)
  const type = discount?.type
  if ((type !== 'percent' && type !== 'flat') || value <= 0 || s <= 0) return { discount: 0, ratio: 1 }
  const raw = type === 'percent' ? round2((s * value) / 100) : round2(value)
  const d = Math.min(raw, s)
  return { discount: d, ratio: (s - d) / s }
}

// ---------------------------------------------------------------- round-off and totals

/** Automatic round-off to the nearest rupee: (round(g) − g) × 100, rounded, ÷ 100. */
export function autoRoundOff(grandTotal: number): number {
  const g = num(grandTotal)
  return noNegZero(Math.round((Math.round(g) - g) * 100) / 100)
}

/** Net total = grand total + the round-off in force (automatic or typed), to the paisa. */
export function netTotal(grandTotal: number, roundOff: number | null | undefined): number {
  return round2(num(grandTotal) + num(roundOff))
}

/** Net total − amount received/paid now; positive means due, negative overpaid. */
export function balanceAfterPayment(net: number, received: number | null | undefined): number {
  return round2(num(net) - num(received))
}

export interface DocumentTotals extends LineSums {
  discount: number
  ratio: number
  /** Tax shown and sent as the document's tax amount. */
  taxAmount: number
  /** Subtotal − discount + exclusive tax (scaled) + fare, before round-off. */
  grandTotal: number
  /** What the round-off field follows until the user types another value. */
  autoRoundOff: number
}

export interface DiscountedTotalsOptions {
  discount?: BillDiscount | null
  fare?: number | null
  /** Tax not charged at all (e.g. an export under bond): all and exclusive tax count as 0. */
  zeroTax?: boolean
}

/**
 * Totals of a document with a bill discount: the discount scales the taxes by its ratio,
 * tax amount = round2(all tax × ratio), grand total = subtotal − discount + round2(exclusive tax × ratio) + fare.
 */
export function totalsWithBillDiscount(lines: readonly LineFigures[], options: DiscountedTotalsOptions = {}): DocumentTotals {
  const sums = sumLines(lines)
  const allTax = options.zeroTax ? 0 : sums.allTax
  const exclusiveTax = options.zeroTax ? 0 : sums.exclusiveTax
  const { discount, ratio } = billDiscount(sums.subtotal, options.discount)
  const taxAmount = round2(allTax * ratio)
  const grandTotal = sums.subtotal - discount + round2(exclusiveTax * ratio) + num(options.fare)
  return {
    subtotal: sums.subtotal,
    allTax,
    exclusiveTax,
    discount,
    ratio,
    taxAmount,
    grandTotal,
    autoRoundOff: autoRoundOff(grandTotal),
  }
}

/**
 * Totals of a document without a bill discount: tax amount = Σ line taxes,
 * grand total = subtotal + exclusive tax + fare (no rounding of the taxes before the round-off).
 */
export function totalsWithoutBillDiscount(lines: readonly LineFigures[], options: { fare?: number | null } = {}): DocumentTotals {
  const sums = sumLines(lines)
  const grandTotal = sums.subtotal + sums.exclusiveTax + num(options.fare)
  return {
    ...sums,
    discount: 0,
    ratio: 1,
    taxAmount: sums.allTax,
    grandTotal,
    autoRoundOff: autoRoundOff(grandTotal),
  }
}

// ---------------------------------------------------------------- MRP

export interface MrpLine {
  quantity: number | null | undefined
  unitPrice: number | null | undefined
  conversionRate: number | null | undefined
  /** MRP per base unit; null when the item has none. */
  mrp: number | null | undefined
}

/**
 * Savings against MRP: Σ (MRP × conversion rate, or the unit price without an MRP) × quantity,
 * less the subtotal; never below 0.
 */
export function mrpSavings(lines: readonly MrpLine[]): { mrpTotal: number; savings: number } {
  let mrpTotal = 0
  let subtotal = 0
  for (const line of lines) {
    const perUnit = unitMrp(line.mrp, line.conversionRate) ?? num(line.unitPrice)
    mrpTotal += perUnit * num(line.quantity)
    subtotal += lineAmount(line.quantity, line.unitPrice)
  }
  return { mrpTotal, savings: Math.max(0, mrpTotal - subtotal) }
}
