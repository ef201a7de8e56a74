import { describe, expect, it } from 'vitest'
import {
  addImages, cleanItem, markImage, firstFreeWarehouse, generatedSku, itemRequestBody, MSG, newItem, pricesAfterMrp, purchasePriceFromSuppliers,
  tabErrorText, tabForErrors, validateItem, warehouseRowOf,
} from './itemForm'
import type { ImageEntry, ItemDraft, PriceTier, WarehouseRow } from './itemForm'
import { chooseDisplayUnit, deriveUnits, markBase, noUnitChoices, removeUnitRow } from './itemUnits'
import type { UnitRow } from './itemUnits'

// Unit ids: 1 PCS, 2 BOX, 3 DOZ. Categories: 10 Retail (default), 11 Wholesale. Warehouses 5 and 6.
const PCS = 1
const BOX = 2
const DOZ = 3
const base = (unit: number | null = PCS): UnitRow => ({ unit_id: unit, conversion_rate: 1, is_base: true, sort_order: 0 })
const other = (unit: number | null, rate: number | null): UnitRow => ({ unit_id: unit, conversion_rate: rate, is_base: false, sort_order: 1 })
const wh = (id: number | null, qty = 0): WarehouseRow => ({ warehouse_id: id, opening_qty: qty, threshold_qty: 0, is_active: true, is_published_to_estore: false, batches: [] })
const tier = (category: number | null, price: number | null): PriceTier => ({ price_category_id: category, sale_price: price, tax_id: null })

/** A new item that passes every rule; each case below breaks one thing. */
const valid = (patch: Partial<ItemDraft> = {}): ItemDraft => ({ ...newItem('Pen'), units: [base()], warehouse_items: [wh(5)], ...patch })

describe('item validation', () => {
  it.each<[string, Partial<ItemDraft>, boolean, Record<string, string>]>([
    ['a complete new item', {}, true, {}],
    ['no name', { name: '   ' }, true, { name: MSG.name }],
    ['an existing item may leave the name to the server', { name: '' }, false, {}],
    ['a unit chosen twice', { units: [base(), other(BOX, 10), other(BOX, 12)] }, true, { 'units.2.unit_id': MSG.duplicateUnit }],
    ['a secondary unit equal to the base unit', { units: [base(), other(PCS, 12)] }, true, { 'units.1.unit_id': MSG.secondaryIsBase }],
    ['a conversion rate of 0', { units: [base(), other(BOX, 0)] }, true, { 'units.1.conversion_rate': MSG.rate }],
    ['a conversion rate left empty', { units: [base(), other(BOX, null)] }, true, { 'units.1.conversion_rate': MSG.rate }],
    ['two base rows', { units: [base(), { ...base(BOX), sort_order: 1 }] }, true, { units: MSG.base }],
    ['no base row, also on an existing item', { units: [other(BOX, 12)] }, false, { units: MSG.base }],
    ['two categories priced', { prices: [tier(10, 50), tier(11, 45)] }, true, {}],
    ['a category priced twice', { prices: [tier(10, 50), tier(10, 45)] }, true, { 'prices.1.price_category_id': MSG.duplicateCategory }],
    ['a tier without a category', { prices: [tier(null, 50)] }, true, { 'prices.0.price_category_id': MSG.category }],
    ['a tier without a price', { prices: [tier(11, null)] }, true, { 'prices.0.sale_price': MSG.salePrice }],
    ['an inventory item without a warehouse', { warehouse_items: [] }, true, { warehouse_items: MSG.warehouses }],
    ['a service item without a warehouse', { warehouse_items: [], inventory_type: 'service' }, true, {}],
    ['an existing inventory item without a warehouse', { warehouse_items: [] }, false, {}],
    ['a warehouse added twice', { warehouse_items: [wh(5), wh(5)] }, true, { 'warehouse_items.1.warehouse_id': MSG.duplicateWarehouse }],
    ['negative opening stock', { warehouse_items: [wh(5, -1)] }, true, { 'warehouse_items.0.opening_qty': MSG.notNegative }],
    ['a batch expiring before it was made', {
      warehouse_items: [{ ...wh(5, 3), batches: [{ batch_number: 'B1', manufacturing_date: '2026-05-01', expiry_date: '2026-04-30', quantity: 3, purchase_price: null }] }],
    }, true, { 'warehouse_items.0.batches.0.expiry_date': MSG.expiry }],
    ['a negative MRP and weight', { mrp: -1, weight: -0.5 }, true, { mrp: MSG.notNegative, weight: MSG.notNegative }],
    ['cess above 999.99', { cess_rate: 1000 }, true, { cess_rate: MSG.cess }],
    ['an SKU of 51 characters', { sku: 'S'.repeat(51) }, true, { sku: 'At most 50 characters' }],
  ])('%s', (_name, patch, isNew, expected) => {
    expect(validateItem(cleanItem(valid(patch)), isNew)).toEqual(expected)
  })

  it('counts images against the limit of 8', () => {
    expect(validateItem(cleanItem(valid()), true, 9)).toEqual({ images: MSG.images })
  })
})

describe('cleaning before validation', () => {
  it('drops negative tiers, rows without a warehouse or unit, and empty lists', () => {
    const body = cleanItem(valid({ units: [base(null)], prices: [tier(10, -5), tier(11, 40)], warehouse_items: [wh(null)] }))
    expect(body.units).toBeUndefined()
    expect(body.warehouse_items).toBeUndefined()
    expect(body.prices).toEqual([tier(11, 40)])
    // A new item without any unit has no base unit; without a warehouse row it fails that rule too.
    expect(validateItem(body, true)).toEqual({ units: MSG.base, warehouse_items: MSG.warehouses })
  })
})

describe('the tab that shows the errors', () => {
  it.each<[Record<string, string>, string | null, string]>([
    [{}, null, ''],
    [{ name: 'x', 'prices.0.sale_price': 'x', weight: 'x' }, 'pricing', 'Please fix the errors in the Pricing & Stock tab.'],
    [{ name: 'x', notes: 'x' }, 'additional', 'Please fix the errors in the Additional tab.'],
    [{ 'units.1.unit_id': 'x' }, 'details', 'Please fix the errors in the Details tab.'],
    [{ warehouse_items: 'x' }, 'pricing', 'Please fix the errors in the Pricing & Stock tab.'],
  ])('%o', (errors, tab, text) => {
    expect(tabForErrors(errors)).toBe(tab)
    if (tab) expect(tabErrorText(tab as 'details')).toBe(text)
  })
})

describe('units', () => {
  it('defaults and display units of a base unit and a unit of 12 with no choices made', () => {
    const d = deriveUnits([base(PCS), other(DOZ, 12)], noUnitChoices())
    expect(d).toMatchObject({
      base_unit_id: PCS, default_sales_unit_id: PCS, default_purchase_unit_id: PCS,
      display_unit_1_id: DOZ, display_unit_2_id: PCS, secondary_unit_id: DOZ, conversion_rate: 12,
    })
    expect(d.units.map((u) => u.sort_order)).toEqual([0, 1])
  })

  it('choosing a third display unit drops the chosen one with the smallest rate', () => {
    const rows = [base(PCS), other(BOX, 10), other(DOZ, 12)]
    let choices = chooseDisplayUnit(rows, noUnitChoices(), PCS)
    choices = chooseDisplayUnit(rows, choices, BOX)
    choices = chooseDisplayUnit(rows, choices, DOZ)
    expect(choices.displayUnitIds).toEqual([BOX, DOZ])
    expect(deriveUnits(rows, choices)).toMatchObject({ display_unit_1_id: DOZ, display_unit_2_id: BOX })
  })

  it('marking a base sets its rate to 1; removing the base makes the first row the base', () => {
    const rows = markBase([base(PCS), other(BOX, 10)], 1)
    expect(rows.map((r) => [r.unit_id, r.is_base, r.conversion_rate])).toEqual([[PCS, false, 1], [BOX, true, 1]])
    expect(removeUnitRow([other(BOX, 10), base(PCS), other(DOZ, 12)], 1).map((r) => [r.unit_id, r.is_base, r.conversion_rate]))
      .toEqual([[BOX, true, 1], [DOZ, false, 12]])
  })

  it('chosen default units win while their rows exist', () => {
    const choices = { defaultSalesUnitId: DOZ, defaultPurchaseUnitId: BOX, displayUnitIds: [] }
    expect(deriveUnits([base(PCS), other(DOZ, 12)], choices)).toMatchObject({ default_sales_unit_id: DOZ, default_purchase_unit_id: PCS })
  })
})

describe('prices', () => {
  it('an MRP of 50 adds a tier for the default category once', () => {
    const once = pricesAfterMrp([], 50, 10)
    expect(once).toEqual([tier(10, 50)])
    expect(pricesAfterMrp(once, 50, 10)).toEqual([tier(10, 50)])
    expect(pricesAfterMrp([tier(11, 45)], 50, 10)).toEqual([tier(11, 45), tier(10, 50)])
    expect(pricesAfterMrp([], 0, 10)).toEqual([])
  })

  it('the preferred supplier price above 0 becomes the purchase price', () => {
    const row = { vendor_id: 7, price: 32.5, lead_time_days: null, min_order_qty: null, vendor_part_no: 'P-1', is_preferred: true }
    expect(purchasePriceFromSuppliers([row], 30)).toBe(32.5)
    expect(purchasePriceFromSuppliers([{ ...row, price: 0 }], 30)).toBe(30)
    expect(purchasePriceFromSuppliers([{ ...row, is_preferred: false }], 30)).toBe(30)
  })
})

describe('warehouse rows', () => {
  it('the entry becomes a row with one batch holding the opening stock; the threshold defaults to 0', () => {
    const row = warehouseRowOf({ warehouse_id: 5, opening_qty: 24, threshold_qty: null, batch_number: ' B7 ', manufacturing_date: '2026-01-01', expiry_date: '2027-01-01' }, 18)
    expect(row).toEqual({
      warehouse_id: 5, opening_qty: 24, threshold_qty: 0, is_active: true, is_published_to_estore: false,
      batches: [{ batch_number: 'B7', manufacturing_date: '2026-01-01', expiry_date: '2027-01-01', quantity: 24, purchase_price: 18 }],
    })
  })

  it.each<[number[], WarehouseRow[], number | null, number | null]>([
    [[5, 6], [], null, 5],
    [[5, 6], [wh(5)], null, 6],
    [[5, 6], [], 6, 6],
    [[5, 6], [wh(6)], 6, 5],
    [[5], [wh(5)], null, null],
  ])('free warehouse of %o with %o preferring %s', (ids, rows, preferred, expected) => {
    expect(firstFreeWarehouse(ids, rows, preferred)).toBe(expected)
  })
})

describe('images', () => {
  const lib = (n: number): ImageEntry => ({ key: `lib-${n}`, source: 'library', assetId: n, is_pos_image: false, is_primary: false })

  it('the first added takes the POS and primary marks; duplicates are skipped; the limit holds', () => {
    const first = addImages([], [lib(1), lib(2), lib(1)])
    expect(first.images.map((i) => [i.key, i.is_pos_image, i.is_primary])).toEqual([['lib-1', true, true], ['lib-2', false, false]])
    expect(first.overLimit).toBe(false)
    const full = addImages(first.images, [1, 3, 4, 5, 6, 7, 8, 9, 10].map(lib))
    expect(full.images).toHaveLength(8)
    expect(full.overLimit).toBe(true)
    expect(full.images.filter((i) => i.is_primary)).toHaveLength(1)
    const moved = markImage(full.images, 'lib-3', 'is_primary')
    expect(moved.filter((i) => i.is_primary).map((i) => i.key)).toEqual(['lib-3'])
    expect(moved.filter((i) => i.is_pos_image).map((i) => i.key)).toEqual(['lib-1'])
  })
})

describe('save request body', () => {
  it('a new item with a secondary unit, two price tiers, opening stock and an empty entry row', () => {
    const item: ItemDraft = {
      ...newItem('Gel Pen'),
      sku: 'GP-1', mrp: 50, purchase_price: 30, tax_id: 4,
      units: [base(PCS), other(null, 1), other(DOZ, 12)],
      prices: [tier(10, 50), tier(11, 45), tier(12, -1)],
      warehouse_items: [warehouseRowOf({ warehouse_id: 5, opening_qty: 0, threshold_qty: 5, batch_number: '', manufacturing_date: null, expiry_date: null }, 30)],
    }
    const body = itemRequestBody(item, noUnitChoices())
    expect(body).toMatchObject({
      name: 'Gel Pen', sku: 'GP-1', mrp: 50, purchase_price: 30, tax_id: 4, inventory_type: 'inventory', is_active: true,
      units: [
        { unit_id: PCS, conversion_rate: 1, is_base: true, sort_order: 0 },
        { unit_id: DOZ, conversion_rate: 12, is_base: false, sort_order: 1 },
      ],
      base_unit_id: PCS, default_sales_unit_id: PCS, default_purchase_unit_id: PCS,
      display_unit_1_id: DOZ, display_unit_2_id: PCS, secondary_unit_id: DOZ, conversion_rate: 12,
      prices: [tier(10, 50), tier(11, 45)],
      warehouse_items: [{ warehouse_id: 5, opening_qty: 0, threshold_qty: 5, batches: [{ batch_number: null, quantity: 0, purchase_price: 30 }] }],
    })
    expect(validateItem(body, true)).toEqual({})
  })

  it('generates an SKU from the time in base 36', () => {
    expect(generatedSku(36 ** 2 + 10)).toBe('SKU-10A')
  })
})
