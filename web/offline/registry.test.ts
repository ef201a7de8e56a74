import { describe, expect, it } from 'vitest'
import { asIdList, asNumber, asText, firstOf, isRegistered, registeredResources, toUpsertRows } from './registry'
import { cachedPage, defaultToQuery } from './queryMapping'

describe('value helpers', () => {
  it.each<[unknown, number | null]>([
    [12, 12],
    ['1180.50', 1180.5],
    ['', 0],
    ['abc', null],
    [true, null],
    [null, null],
    [undefined, null],
  ])('number of %j is %j', (value, expected) => expect(asNumber(value)).toBe(expected))

  it.each<[unknown, string | null]>([
    [null, null],
    [undefined, null],
    ['', ''],
    [7, '7'],
    ['2024-04-01', '2024-04-01'],
  ])('text of %j is %j', (value, expected) => expect(asText(value)).toBe(expected))

  it.each<[unknown, number[] | undefined]>([
    ['3,x,7', [3, 7]],
    [[4, '5', 'y'], [4, 5]],
    ['', undefined],
    [null, undefined],
    ['x,y', undefined],
    [[], undefined],
    ['9', [9]],
  ])('id list of %j is %j', (value, expected) => expect(asIdList(value)).toEqual(expected))

  it('first of skips null, absent and empty text', () => {
    expect(firstOf({ date_from: '', from_date: '2024-04-01' }, 'date_from', 'from_date')).toBe('2024-04-01')
    expect(firstOf({ a: null, b: 0 }, 'a', 'b')).toBe(0)
    expect(firstOf({}, 'a')).toBeUndefined()
  })
})

describe('registry', () => {
  it('holds the four resources in sync order', () => {
    expect(registeredResources()).toEqual(['sales/invoices', 'purchase/invoices', 'master/parties', 'master/items'])
    expect(isRegistered('pos/options')).toBe(false)
  })

  const row = (over: Record<string, unknown>) => ({
    updatedAt: '',
    docDate: null,
    partyId: null,
    warehouseId: null,
    status: null,
    amount: null,
    deletedAt: null,
    ...over,
  })

  it.each<[string, string, Record<string, unknown>, Record<string, unknown>]>([
    [
      'sales invoice with its own fields',
      'sales/invoices',
      { id: 1, updated_at: '2025-01-02 10:00:00', invoice_date: '2025-01-02', customer_id: 5, warehouse_id: '2', status: 'paid', bill_amount: 100 },
      { id: 1, updatedAt: '2025-01-02 10:00:00', docDate: '2025-01-02', partyId: 5, warehouseId: 2, status: 'paid', amount: 100 },
    ],
    [
      'sales invoice with fallbacks, grand total as text',
      'sales/invoices',
      { id: 2, date: '2024-12-31', party_id: 8, grand_total: '1180.50', total: 9 },
      { id: 2, docDate: '2024-12-31', partyId: 8, amount: 1180.5 },
    ],
    [
      'sales invoice whose bill amount is null takes the total',
      'sales/invoices',
      { id: 3, bill_amount: null, total: 50, deleted_at: '2025-02-01 00:00:00' },
      { id: 3, amount: 50, deletedAt: '2025-02-01 00:00:00' },
    ],
    [
      'purchase bill dated by bill_date, vendor as party',
      'purchase/invoices',
      { id: 4, bill_date: '2025-03-10', vendor_id: 11, party_id: 12 },
      { id: 4, docDate: '2025-03-10', partyId: 11 },
    ],
    ['inactive party', 'master/parties', { id: 5, is_active: false, updated_at: 'x' }, { id: 5, status: 'inactive', updatedAt: 'x' }],
    ['active item', 'master/items', { id: 6, is_active: true }, { id: 6, status: 'active' }],
    ['party without is_active', 'master/parties', { id: 7, name: 'A', invoice_date: '2025-01-01' }, { id: 7 }],
  ])('%s', (_label, resource, record, expected) => {
    expect(toUpsertRows(resource, [record])).toEqual([{ ...row(expected), record }])
  })

  it('keeps only records with a numeric id, of registered resources', () => {
    const records = [{ id: '12' }, { id: 13 }, null, { name: 'no id' }, { id: 14.5 }]
    expect(toUpsertRows('master/items', records).map((r) => r.id)).toEqual([13])
    expect(toUpsertRows('pos/options', [{ id: 1 }])).toEqual([])
    expect(toUpsertRows('master/items', [])).toEqual([])
  })
})

describe('list parameters to a store query', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['nothing given', {}, { page: 1, perPage: 50 }],
    ['page 0 and a non-number per page', { page: 0, per_page: 'all' }, { page: 1, perPage: 50 }],
    ['a search on page 2 of 20', { search: 'ram', page: 2, per_page: 20 }, { page: 2, perPage: 20, search: 'ram' }],
    ['q when search is empty', { search: '', q: 'sh' }, { page: 1, perPage: 50, search: 'sh' }],
    [
      'dates from the first present name',
      { date_from: '', from_date: '2024-04-01', end_date: '2025-03-31' },
      { page: 1, perPage: 50, docDateFrom: '2024-04-01', docDateTo: '2025-03-31' },
    ],
    ['customer ids as text', { customer_ids: '3,x,7' }, { page: 1, perPage: 50, partyIds: [3, 7] }],
    ['party ids as an array', { party_ids: [1, 2] }, { page: 1, perPage: 50, partyIds: [1, 2] }],
    ['warehouse', { warehouse_id: '4' }, { page: 1, perPage: 50, warehouseIds: [4] }],
    ['sort and a valid order', { sort_by: 'amount', sort_order: 'asc' }, { page: 1, perPage: 50, sortBy: 'amount', sortOrder: 'asc' }],
    ['an order the store does not know is left out', { sort_by: '', sort_order: 'ASC' }, { page: 1, perPage: 50, sortBy: '' }],
    ['flags and status filters have no effect', { is_customer: 1, status: 'paid', category_id: 3 }, { page: 1, perPage: 50 }],
  ])('%s', (_label, params, expected) => {
    expect(defaultToQuery(params)).toEqual(expected)
  })
})

describe('cached page', () => {
  it.each<[string, number, number, number, number, Record<string, number>]>([
    ['45 rows, 20 a page, page 3', 5, 45, 3, 20, { last_page: 3, from: 41, to: 45 }],
    ['45 rows, 20 a page, page 1', 20, 45, 1, 20, { last_page: 3, from: 1, to: 20 }],
    ['40 rows, 20 a page', 20, 40, 2, 20, { last_page: 2, from: 21, to: 40 }],
    ['no rows', 0, 0, 1, 20, { last_page: 1, from: 0, to: 0 }],
  ])('%s', (_label, rowCount, total, page, perPage, expected) => {
    const rows = Array.from({ length: rowCount }, (_v, i) => ({ id: i }))
    expect(cachedPage(rows, total, page, perPage)).toEqual({ data: rows, total, per_page: perPage, current_page: page, ...expected, saved: true })
  })
})
