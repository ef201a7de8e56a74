import { describe, expect, it } from 'vitest'
import { matchItems, newItemChoice } from './itemSearch'

// The list order as the server gives it: longer names first, as in a real catalogue sorted by id.
const items = [
  { name: 'Wheat Atta 250 ml #133', sku: 'SKU-133', barcode: '8901000000133' },
  { name: 'Wheat Atta 250 ml #13', sku: 'SKU-13', barcode: '8901000000013' },
  { name: 'Wheat Atta 250 ml #130', sku: 'SKU-130', barcode: '8901000000130' },
  { name: 'Rice Wheat Mix', sku: 'RW-1', barcode: '13' },
  { name: 'Soap', sku: null, barcode: null },
]

describe('matchItems', () => {
  it.each([
    { typed: 'Wheat Atta 250 ml #13', expected: ['Wheat Atta 250 ml #13', 'Wheat Atta 250 ml #133', 'Wheat Atta 250 ml #130'] },
    { typed: '  wheat atta 250 ML #13 ', expected: ['Wheat Atta 250 ml #13', 'Wheat Atta 250 ml #133', 'Wheat Atta 250 ml #130'] },
    { typed: 'sku-13', expected: ['Wheat Atta 250 ml #13'] },
    { typed: '8901000000130', expected: ['Wheat Atta 250 ml #130'] },
    // "13" is the mix's barcode and inside the three atta names.
    { typed: '13', expected: ['Rice Wheat Mix', 'Wheat Atta 250 ml #133', 'Wheat Atta 250 ml #13', 'Wheat Atta 250 ml #130'] },
    // Names starting with the text before names merely containing it.
    { typed: 'wheat', expected: ['Wheat Atta 250 ml #133', 'Wheat Atta 250 ml #13', 'Wheat Atta 250 ml #130', 'Rice Wheat Mix'] },
    { typed: 'ghee', expected: [] },
    // Nothing typed: the list as it is, not the items without a SKU.
    { typed: '  ', expected: ['Wheat Atta 250 ml #133', 'Wheat Atta 250 ml #13', 'Wheat Atta 250 ml #130', 'Rice Wheat Mix', 'Soap'] },
  ])('"$typed"', ({ typed, expected }) => {
    expect(matchItems(items, typed).map((i) => i.name)).toEqual(expected)
  })

  it('keeps at most the limit, the exact match included', () => {
    expect(matchItems(items, 'Wheat Atta 250 ml #13', 1).map((i) => i.name)).toEqual(['Wheat Atta 250 ml #13'])
  })
})

describe('newItemChoice', () => {
  it.each([
    { typed: 'Kesar Peda 500 g', expected: 'Kesar Peda 500 g' },
    { typed: '  Kesar Peda  ', expected: 'Kesar Peda' },
    // A longer or shorter name than an item's is still new.
    { typed: 'Wheat Atta 250 ml #1', expected: 'Wheat Atta 250 ml #1' },
    { typed: 'Wheat Atta 250 ml #1333', expected: 'Wheat Atta 250 ml #1333' },
    // An item's own name in any case, its SKU or its barcode names that item.
    { typed: 'wheat atta 250 ML #13', expected: null },
    { typed: 'sku-130', expected: null },
    { typed: '13', expected: null },
    { typed: '   ', expected: null },
  ])('"$typed"', ({ typed, expected }) => {
    const choice = newItemChoice(items, typed)
    expect(choice?.create ?? null).toBe(expected)
    if (choice) expect(choice.name).toBe(`New item "${expected}"…`)
  })
})
