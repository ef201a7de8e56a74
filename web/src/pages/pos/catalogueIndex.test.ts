import { describe, expect, it } from 'vitest'
import { CatalogueIndex } from './catalogueIndex'
import type { GridFilter } from './catalogueIndex'
import { item } from './posFixtures'

const items = [
  item({ id: 1, name: 'Basmati Rice 5kg', sku: 'RIC-005', barcode: '8901111', category_id: 1, company_id: 10, is_pos_favourite: true }),
  item({ id: 2, name: 'Brown Rice', sku: 'RIC-010', barcode: '8902222', category_id: 1, company_id: 20 }),
  item({ id: 3, name: 'Rice Bran Oil', sku: 'OIL-7', barcode: '8903333', category_id: 2, company_id: 10 }),
  item({ id: 4, name: 'Sugar', sku: 'SUG', barcode: null, category_id: 3, company_id: null, is_pos_favourite: true }),
]
const all = { kind: 'all' } as const

const ids = (found: { id: number }[]) => found.map((i) => i.id)

describe('catalogue index', () => {
  it.each<[string, GridFilter, number[]]>([
    ['empty text lists everything', { query: '', tab: all, companyId: null }, [1, 2, 3, 4]],
    ['contains, any case, inside a word', { query: 'RICE', tab: all, companyId: null }, [1, 2, 3]],
    ['two letters', { query: 'ug', tab: all, companyId: null }, [4]],
    ['sku', { query: 'ric-0', tab: all, companyId: null }, [1, 2]],
    ['the grid does not search barcodes', { query: '8903333', tab: all, companyId: null }, []],
    ['favourites', { query: '', tab: { kind: 'favourite' }, companyId: null }, [1, 4]],
    ['category and company together', { query: 'rice', tab: { kind: 'category', id: 1 }, companyId: 10 }, [1]],
    ['no trigram in the catalogue', { query: 'xyz', tab: all, companyId: null }, []],
  ])('grid: %s', (_name, filter, expected) => {
    expect(ids(new CatalogueIndex(items).grid(filter, 20).items)).toEqual(expected)
  })

  it('typing on narrows the previous answer and backing up widens it again', () => {
    const index = new CatalogueIndex(items)
    const typed = ['ric', 'rice', 'rice ', 'rice b', 'rice', 'bri'].map((q) => ids(index.grid({ query: q, tab: all, companyId: null }, 20).items))
    // "rice " with its space: "Basmati Rice 5kg" and "Rice Bran Oil"; trimmed it is "rice"
    expect(typed).toEqual([[1, 2, 3], [1, 2, 3], [1, 2, 3], [3], [1, 2, 3], []])
  })

  it('gives the first matches and says whether more exist', () => {
    const page = new CatalogueIndex(items).grid({ query: 'ric', tab: all, companyId: null }, 2)
    expect([ids(page.items), page.more]).toEqual([[1, 2], true])
    expect(new CatalogueIndex(items).grid({ query: 'ric', tab: all, companyId: null }, 3).more).toBe(false)
  })

  it('suggestions search the barcode too; codes match exactly, trimmed, any case', () => {
    const index = new CatalogueIndex(items)
    expect(ids(index.suggest('89033334', 8))).toEqual([])
    expect(ids(index.suggest('8903', 8))).toEqual([3])
    expect(index.byCode(' oil-7 ')?.id).toBe(3)
    expect(index.byCode('8902222')?.id).toBe(2)
    expect(index.byCode('8902')).toBeUndefined()
    expect(index.byCode('  ')).toBeUndefined()
  })
})
