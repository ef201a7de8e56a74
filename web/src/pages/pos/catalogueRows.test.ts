import { describe, expect, it } from 'vitest'
import { applyChanges, inCatalogueOrder, posItemOf, slimRecord } from './catalogueRows'
import type { PosItem } from './posTypes'

const RETAIL = 3

/** An item record as the items list answers it: priced in categories 3 (retail) and 4. */
function record(id: number, extra: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    id,
    name: `Item ${id}`,
    sku: `SKU-${id}`,
    barcode: null,
    units: [{ id: 1, name: 'PCS', conversion_rate: 1, is_base: true }],
    unit_id: 1,
    unit_name: 'PCS',
    default_sales_unit_id: 1,
    mrp: 120,
    prices: [
      { price_category_id: 3, sale_price: 100 },
      { price_category_id: 4, sale_price: 93 },
    ],
    tax_id: 5,
    tax_rate: 18,
    is_tax_inclusive: true,
    item_category_id: 7,
    item_company_id: 2,
    is_pos_favourite: false,
    is_active: true,
    is_available_on_pos: true,
    updated_at: '2026-01-01 10:00:00',
    deleted_at: null,
    purchase_price: 80,
    description: 'not read by the counter',
    ...extra,
  }
}

describe('one item record as a POS card', () => {
  it.each([
    ['priced in the POS category', record(1), RETAIL, { sale_price: 100, pos_price_warning: false }],
    ['the other category', record(1), 4, { sale_price: 93, pos_price_warning: false }],
    ['no POS category set: MRP, with the warning', record(1), null, { sale_price: 120, pos_price_warning: true }],
    ['not priced in the POS category: MRP', record(1, { prices: [{ price_category_id: 4, sale_price: 93 }] }), RETAIL, { sale_price: 120, pos_price_warning: true }],
    ['no price and no MRP: 0', record(1, { prices: [], mrp: null }), RETAIL, { sale_price: 0, pos_price_warning: true, mrp: null }],
    ['price given as text', record(1, { prices: [{ price_category_id: '3', sale_price: '99.50' }] }), RETAIL, { sale_price: 99.5 }],
    ['category and company under the items list names', record(1), RETAIL, { category_id: 7, company_id: 2, current_stock: 0 }],
  ])('%s', (_what, rec, category, expected) => {
    expect(posItemOf(rec, category)).toMatchObject(expected)
  })

  it.each([
    ['soft-deleted', record(1, { deleted_at: '2026-01-02 09:00:00' })],
    ['inactive', record(1, { is_active: false })],
    ['kept off the POS', record(1, { is_available_on_pos: 0 })],
    ['id as text', record(1, { id: '1' })],
    ['not an object', null],
  ])('%s: no card', (_what, rec) => {
    expect(posItemOf(rec, RETAIL)).toBeNull()
  })

  it('a browser keeps only what the card reads', () => {
    const slim = slimRecord(record(9))
    expect(slim).not.toHaveProperty('purchase_price')
    expect(slim).not.toHaveProperty('description')
    expect(posItemOf(slim, RETAIL)).toEqual(posItemOf(record(9), RETAIL))
  })
})

describe('cached catalogue plus the changes since the last opening', () => {
  const cached = () => new Map<number, PosItem>([1, 2, 3].map((id) => [id, posItemOf(record(id), RETAIL)!]))
  const ids = (byId: Map<number, PosItem>) => inCatalogueOrder(byId).map((i) => `${i.id}:${i.name}`)

  it.each<[string, unknown[], number[], string[]]>([
    ['nothing changed', [], [], ['1:Item 1', '2:Item 2', '3:Item 3']],
    ['a renamed item replaces the cached one', [record(2, { name: 'Sugar 1kg' })], [], ['1:Item 1', '2:Sugar 1kg', '3:Item 3']],
    ['a new item takes its place by id', [record(10), record(0)], [], ['0:Item 0', '1:Item 1', '2:Item 2', '3:Item 3', '10:Item 10']],
    ['two versions of one id: the later read wins', [record(2, { name: 'A' }), record(2, { name: 'B' })], [], ['1:Item 1', '2:B', '3:Item 3']],
    ['soft-deleted since', [record(1, { deleted_at: '2026-02-01 00:00:00' })], [], ['2:Item 2', '3:Item 3']],
    ['made inactive since', [record(3, { is_active: false })], [], ['1:Item 1', '2:Item 2']],
    ['active again', [record(4, { is_active: false }), record(4)], [], ['1:Item 1', '2:Item 2', '3:Item 3', '4:Item 4']],
    ['removed by the deletions feed', [], [2, 99], ['1:Item 1', '3:Item 3']],
    ['changed and then deleted in one opening', [record(3, { name: 'C' })], [3], ['1:Item 1', '2:Item 2']],
    ['a row without a numeric id is passed over', [{ id: 'x', name: 'odd' }, 'junk'], [], ['1:Item 1', '2:Item 2', '3:Item 3']],
  ])('%s', (_what, changed, deleted, expected) => {
    const byId = cached()
    applyChanges(byId, changed, deleted, RETAIL)
    expect(ids(byId)).toEqual(expected)
  })
})
