// Item choices of the document forms, built from the items list and the item options (units, taxes).
import { conversionRateOf, unitPriceFor } from './lineTotals'
import type { ItemRecord, TaxRecord, UnitRecord } from './documentSchemas'

export interface ItemUnitOption {
  unit_id: number
  name: string
  conversion_rate: number
}

export interface ItemTaxOption {
  id: number
  name: string
  rate: number
}

export interface ItemPriceOption {
  price_category_id: number
  sale_price: number
  tax_id: number | null
}

export interface ItemOption {
  id: number
  name: string
  sku: string | null
  barcode: string | null
  hsn_code: string | null
  is_active: boolean
  company_name: string | null
  category_name: string | null
  units: ItemUnitOption[]
  taxes: ItemTaxOption[]
  prices: ItemPriceOption[]
  is_tax_inclusive: boolean
  purchase_price: number | null
  mrp: number | null
}

export interface ItemOptionRules {
  /** Which default unit leads the unit list: the sales unit (invoices) or the purchase unit (bills). */
  leadingUnit: 'sales' | 'purchase'
  /** "own-first": the item's tax, then every other; "own-only": the item's tax alone when it has one. */
  taxes: 'own-first' | 'own-only'
}

function unitName(id: number, names: ReadonlyMap<number, string>, fallback: string | null): string {
  return names.get(id) ?? fallback ?? `Unit ${id}`
}

/** The item's units: leading default unit, then the base unit, then the others (stable). */
function unitsOf(item: ItemRecord, names: ReadonlyMap<number, string>, rules: ItemOptionRules): ItemUnitOption[] {
  const listed = (item.units ?? [])
    .map((u) => ({ id: u.unit_id ?? u.id, name: u.name, rate: u.conversion_rate, base: u.is_base }))
    .filter((u): u is { id: number; name: string | null; rate: number | null; base: boolean } => u.id !== null)
  let units: Array<ItemUnitOption & { base: boolean }>
  if (listed.length > 0) {
    units = listed.map((u) => ({ unit_id: u.id, name: unitName(u.id, names, u.name), conversion_rate: conversionRateOf(u.rate), base: u.base }))
  } else {
    units = []
    const baseId = item.base_unit_id ?? item.unit_id
    if (baseId !== null) units.push({ unit_id: baseId, name: unitName(baseId, names, item.unit_name), conversion_rate: 1, base: true })
    if (item.secondary_unit_id !== null && item.secondary_unit_id !== baseId) {
      units.push({ unit_id: item.secondary_unit_id, name: unitName(item.secondary_unit_id, names, null), conversion_rate: conversionRateOf(item.conversion_rate), base: false })
    }
  }
  const lead = rules.leadingUnit === 'sales' ? item.default_sales_unit_id : item.default_purchase_unit_id
  const rank = (u: { unit_id: number; base: boolean }) => (u.unit_id === lead ? 0 : u.base ? 1 : 2)
  return units
    .map((u, i) => ({ u, i }))
    .sort((a, b) => rank(a.u) - rank(b.u) || a.i - b.i)
    .map(({ u }) => ({ unit_id: u.unit_id, name: u.name, conversion_rate: u.conversion_rate }))
}

function taxesOf(item: ItemRecord, all: readonly TaxRecord[], rules: ItemOptionRules): ItemTaxOption[] {
  const own = item.tax_id === null ? undefined : all.find((t) => t.id === item.tax_id)
  const others = all.filter((t) => t !== own)
  const list = own ? (rules.taxes === 'own-only' ? [own] : [own, ...others]) : [...all]
  return list.map((t) => ({ id: t.id, name: t.name, rate: t.rate }))
}

export function buildItemOption(item: ItemRecord, units: readonly UnitRecord[], taxes: readonly TaxRecord[], rules: ItemOptionRules): ItemOption {
  const names = new Map(units.map((u) => [u.id, u.short_name || u.name]))
  return {
    id: item.id,
    name: item.name,
    sku: item.sku,
    barcode: item.barcode,
    hsn_code: item.hsn_code,
    is_active: item.is_active,
    company_name: item.company_name,
    category_name: item.category_name,
    units: unitsOf(item, names, rules),
    taxes: taxesOf(item, taxes, rules),
    prices: item.prices.map((p) => ({ price_category_id: p.price_category_id, sale_price: p.sale_price, tax_id: p.tax_id })),
    is_tax_inclusive: item.is_tax_inclusive,
    purchase_price: item.purchase_price,
    mrp: item.mrp,
  }
}

/** Rate of a tax id among an item's taxes (or any list); null when the line has no tax. */
export function taxRateOf(taxId: number | null, taxes: readonly ItemTaxOption[]): number | null {
  if (taxId === null) return null
  return taxes.find((t) => t.id === taxId)?.rate ?? null
}

export interface LineDefaults {
  unit_id: number | null
  conversion_rate: number
  tax_id: number | null
  unit_price: number
}

/**
 * A line's unit, tax and price when its item is chosen: the first unit and tax, and
 * round2(price per base unit × the unit's conversion rate).
 */
export function lineDefaults(item: ItemOption, pricePerBaseUnit: number, taxOverride: number | null = null): LineDefaults {
  const unit = item.units[0]
  const rate = unit?.conversion_rate ?? 1
  return {
    unit_id: unit?.unit_id ?? null,
    conversion_rate: rate,
    tax_id: taxOverride ?? item.taxes[0]?.id ?? null,
    unit_price: unitPriceFor(pricePerBaseUnit, rate),
  }
}
