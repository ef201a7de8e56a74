// The cart rules: one line per item and unit, stock limits, quantity, price and unit edits.
import { MAX_AMOUNT, MAX_QUANTITY, plainDecimal } from '@shell/plainNumber'
import { availableQty, formatQty, rateOf, round2 } from './posTotals'
import type { CartLine, PosItem, PosNotice, PosUnit } from './posTypes'

const WARN_LIFE = 2500

function warn(summary: string, detail: string): PosNotice {
  return { severity: 'warn', summary, detail, life: WARN_LIFE }
}

/** The units an item sells in; an item without a unit list sells in its own unit. */
export function unitsOf(item: PosItem): PosUnit[] {
  if (item.units.length > 0) return item.units
  return [{ id: item.unit_id ?? 0, name: item.unit_name ?? '', conversion_rate: 1, is_base: true }]
}

/** The default sales unit, else the base unit, else the first. */
export function defaultUnit(item: PosItem): PosUnit {
  const units = unitsOf(item)
  return (
    units.find((u) => item.default_sales_unit_id !== null && u.id === item.default_sales_unit_id) ??
    units.find((u) => u.is_base === true) ??
    units[0]
  )
}

export function unitPriceFor(item: PosItem, unit: PosUnit): number {
  return round2(item.sale_price * rateOf(unit))
}

export function findLine(cart: readonly CartLine[], itemId: number, unitId: number | null): CartLine | undefined {
  return cart.find((l) => l.item.id === itemId && l.unit_id === unitId)
}

function newLine(item: PosItem, unit: PosUnit, qty: number, unitPrice: number): CartLine {
  return { item, qty, unitPrice, unit_id: unit.id, unit_name: unit.name, conversion_rate: rateOf(unit) }
}

export type AddResult = { added: true; line: CartLine } | { added: false; notice: PosNotice }

/** One more of an item in a unit (grid, barcode); refuses when no more is in stock. */
export function addOne(cart: CartLine[], item: PosItem, unit: PosUnit = defaultUnit(item)): AddResult {
  const available = availableQty(item, rateOf(unit))
  if (available < 1) return { added: false, notice: warn('Out of stock', `${item.name} has no ${unit.name} available`) }
  const line = findLine(cart, item.id, unit.id)
  if (line) {
    if (line.qty >= available) {
      return { added: false, notice: warn('Stock Limit', `Max ${formatQty(available)} ${unit.name} available`) }
    }
    line.qty += 1
    return { added: true, line }
  }
  const fresh = newLine(item, unit, 1, unitPriceFor(item, unit))
  cart.push(fresh)
  return { added: true, line: fresh }
}

/** A scan or exact code: the item in its default unit, with its own out-of-stock text. */
export function addScanned(cart: CartLine[], item: PosItem): AddResult {
  const unit = defaultUnit(item)
  if (availableQty(item, rateOf(unit)) < 1) {
    return { added: false, notice: warn('Out of stock', `${item.name} has no stock available`) }
  }
  return addOne(cart, item, unit)
}

/** The picker's add: a chosen quantity at the picker's price; an existing line gets the sum, capped. */
export function addFromPicker(cart: CartLine[], item: PosItem, unit: PosUnit, qtyInput: number, priceInput: number): AddResult | null {
  const typedQty = plainDecimal(qtyInput, MAX_QUANTITY)
  const price = plainDecimal(priceInput, MAX_AMOUNT)
  if (typedQty === null || price === null) return null
  const qty = round2(typedQty)
  if (!(qty > 0)) return null
  const available = availableQty(item, rateOf(unit))
  if (qty > available) return { added: false, notice: warn('Stock Limit', `Max ${formatQty(available)} ${unit.name}`) }
  const line = findLine(cart, item.id, unit.id)
  if (line) {
    line.qty = Math.min(round2(line.qty + qty), available)
    return { added: true, line }
  }
  const fresh = newLine(item, unit, qty, round2(price))
  cart.push(fresh)
  return { added: true, line: fresh }
}

export type EditResult = { ok: true } | { ok: false; notice: PosNotice | null }

/** A typed quantity; a refused value leaves the line as it was (the field reverts). */
export function setLineQty(line: CartLine, input: unknown): EditResult {
  const qty = plainDecimal(input, MAX_QUANTITY)
  if (qty === null || qty <= 0) return { ok: false, notice: null }
  const available = availableQty(line.item, line.conversion_rate)
  if (qty > available) {
    return { ok: false, notice: warn('Stock Limit', `Max ${formatQty(available)} ${line.unit_name} available`) }
  }
  line.qty = qty
  return { ok: true }
}

export function setLinePrice(line: CartLine, input: unknown): boolean {
  const price = plainDecimal(input, MAX_AMOUNT)
  if (price === null) return false
  line.unitPrice = round2(price)
  return true
}

/**
 * Another unit of the same item: the price follows the conversion rates. Refused (false) when
 * another line already holds the item in that unit, since two lines never share item and unit.
 */
export function setLineUnit(cart: readonly CartLine[], line: CartLine, unit: PosUnit): boolean {
  const other = findLine(cart, line.item.id, unit.id)
  if (other && other !== line) return false
  const next = rateOf(unit)
  line.unitPrice = round2((line.unitPrice / line.conversion_rate) * next)
  line.unit_id = unit.id
  line.unit_name = unit.name
  line.conversion_rate = next
  return true
}

export function totalQty(cart: readonly CartLine[]): number {
  return round2(cart.reduce((sum, l) => sum + l.qty, 0))
}
