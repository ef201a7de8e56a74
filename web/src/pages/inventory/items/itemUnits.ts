/** An item's units: one base row and any number of bigger units, each counted in base units. */
export interface UnitRow {
  unit_id: number | null
  /** How many base units one of this unit holds. */
  conversion_rate: number | null
  is_base: boolean
  sort_order: number
}

/** What the user picked; anything left null follows the defaults of the rows. */
export interface UnitChoices {
  defaultSalesUnitId: number | null
  defaultPurchaseUnitId: number | null
  /** At most two, in the order chosen. */
  displayUnitIds: number[]
}

export interface DerivedUnits {
  units: UnitRow[]
  base_unit_id: number | null
  default_sales_unit_id: number | null
  default_purchase_unit_id: number | null
  display_unit_1_id: number | null
  display_unit_2_id: number | null
  secondary_unit_id: number | null
  conversion_rate: number | null
}

export const noUnitChoices = (): UnitChoices => ({ defaultSalesUnitId: null, defaultPurchaseUnitId: null, displayUnitIds: [] })

export const newUnitRow = (sortOrder: number): UnitRow => ({ unit_id: null, conversion_rate: 1, is_base: false, sort_order: sortOrder })

const rateOf = (row: UnitRow): number => (row.is_base ? 1 : Number(row.conversion_rate) || 0)

/** Units already taken by other rows, so that each unit is offered once. */
export function takenUnits(rows: readonly UnitRow[], exceptIndex: number): Set<number> {
  return new Set(rows.filter((r, i) => i !== exceptIndex && r.unit_id !== null).map((r) => r.unit_id as number))
}

export function markBase(rows: readonly UnitRow[], index: number): UnitRow[] {
  return rows.map((r, i) => (i === index ? { ...r, is_base: true, conversion_rate: 1 } : { ...r, is_base: false }))
}

/** Removing the base row makes the first remaining row the base. */
export function removeUnitRow(rows: readonly UnitRow[], index: number): UnitRow[] {
  const removed = rows[index]
  const rest = rows.filter((_, i) => i !== index)
  if (removed?.is_base && rest.length > 0) return markBase(rest, 0)
  return rest
}

/** The rows the display units are chosen from (those with a unit). */
function displayUnits(rows: readonly UnitRow[], choices: UnitChoices): UnitRow[] {
  const withUnit = rows.filter((r) => r.unit_id !== null)
  const chosen = choices.displayUnitIds
    .map((id) => withUnit.find((r) => r.unit_id === id))
    .filter((r): r is UnitRow => r !== undefined)
  const picked = chosen.length > 0 ? chosen : [...withUnit].sort((a, b) => rateOf(b) - rateOf(a)).slice(0, 2)
  return [...picked].sort((a, b) => rateOf(b) - rateOf(a))
}

/** Choosing a third display unit drops the chosen one with the smallest rate. */
export function chooseDisplayUnit(rows: readonly UnitRow[], choices: UnitChoices, unitId: number): UnitChoices {
  if (choices.displayUnitIds.includes(unitId)) return choices
  let ids = [...choices.displayUnitIds, unitId]
  if (ids.length > 2) {
    const rate = (id: number): number => {
      const row = rows.find((r) => r.unit_id === id)
      return row ? rateOf(row) : 0
    }
    const smallest = choices.displayUnitIds.reduce((min, id) => (rate(id) < rate(min) ? id : min))
    ids = ids.filter((id) => id !== smallest)
  }
  return { ...choices, displayUnitIds: ids }
}

export function unchooseDisplayUnit(choices: UnitChoices, unitId: number): UnitChoices {
  return { ...choices, displayUnitIds: choices.displayUnitIds.filter((id) => id !== unitId) }
}

/**
 * The rows written back with their positions, the base row at rate 1, and the item's unit fields:
 * defaults fall back to the base unit, the secondary unit is the first row that is not the base.
 */
export function deriveUnits(rows: readonly UnitRow[], choices: UnitChoices): DerivedUnits {
  const units = rows.map((r, i) => ({ ...r, sort_order: i, conversion_rate: r.is_base ? 1 : r.conversion_rate }))
  const present = new Set(units.filter((r) => r.unit_id !== null).map((r) => r.unit_id as number))
  const base = units.find((r) => r.is_base && r.unit_id !== null) ?? null
  const baseId = base?.unit_id ?? null
  const pick = (id: number | null): number | null => (id !== null && present.has(id) ? id : baseId)
  const display = displayUnits(units, choices)
  const secondary = units.find((r) => !r.is_base && r.unit_id !== null) ?? null
  return {
    units,
    base_unit_id: baseId,
    default_sales_unit_id: pick(choices.defaultSalesUnitId),
    default_purchase_unit_id: pick(choices.defaultPurchaseUnitId),
    display_unit_1_id: display[0]?.unit_id ?? null,
    display_unit_2_id: display[1]?.unit_id ?? null,
    secondary_unit_id: secondary?.unit_id ?? null,
    conversion_rate: secondary ? secondary.conversion_rate : null,
  }
}

/** The user's choices as they stand in a loaded item. */
export function choicesOf(item: { default_sales_unit_id?: unknown; default_purchase_unit_id?: unknown; display_unit_1_id?: unknown; display_unit_2_id?: unknown }): UnitChoices {
  const id = (v: unknown): number | null => (typeof v === 'number' && v > 0 ? v : null)
  return {
    defaultSalesUnitId: id(item.default_sales_unit_id),
    defaultPurchaseUnitId: id(item.default_purchase_unit_id),
    displayUnitIds: [id(item.display_unit_1_id), id(item.display_unit_2_id)].filter((v): v is number => v !== null),
  }
}
