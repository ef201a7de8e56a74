import { describe, expect, it } from 'vitest'
import { conversionToast, dayCloseDescription, dayRange, draftItemsCount, draftParty, draftPaymentText, draftsEmptyText, filterDrafts } from './dayCloseRules'
import type { PosDraft } from './dayCloseRules'

describe('draft columns', () => {
  it.each<[PosDraft, string, number, string]>([
    [{ id: 1, customer_name: '  Ravi ', items_count: 3, payment_summary: [{ name: 'Cash' }, { name: 'UPI' }] }, 'Ravi', 3, 'Cash + UPI'],
    [{ id: 2, customer_name: null, line_items: [{}, {}], payment_summary: [] }, 'Walk-in', 2, '—'],
    [{ id: 3, customer_name: '   ' }, 'Walk-in', 0, '—'],
  ])('draft %#', (draft, party, items, payment) => {
    expect([draftParty(draft), draftItemsCount(draft), draftPaymentText(draft)]).toEqual([party, items, payment])
  })
})

describe('page description', () => {
  it.each<[PosDraft[], string]>([
    [[], 'Uninvoiced sales synced from all counters'],
    [[{ id: 1, bill_amount: 0.1 }, { id: 2, bill_amount: '0.2' }], '2 uninvoiced · Rs 0.30 — match cash, then create invoices'],
    [[{ id: 1, bill_amount: 100000 }, { id: 2, bill_amount: 23456.78 }, { id: 3, bill_amount: null }], '3 uninvoiced · Rs 1,23,456.78 — match cash, then create invoices'],
  ])('%#', (drafts, text) => {
    expect(dayCloseDescription(drafts)).toBe(text)
  })

  // Offline the list is not known to be empty: nothing may say that everything is invoiced.
  it.each<[PosDraft[], string | null, string, { title: string; detail: string }]>([
    [[], null, 'Uninvoiced sales synced from all counters', { title: 'No uninvoiced sales', detail: 'Everything is invoiced.' }],
    [[], 'Network Error', "The server's uninvoiced sales could not be loaded", { title: 'Could not load drafts', detail: 'Network Error' }],
    [[{ id: 1, bill_amount: 10 }], 'Network Error', '1 uninvoiced · Rs 10.00 — match cash, then create invoices', { title: 'Could not load drafts', detail: 'Network Error' }],
  ])('after a load that failed with %#', (drafts, loadError, description, empty) => {
    expect(dayCloseDescription(drafts, loadError !== null)).toBe(description)
    expect(draftsEmptyText(loadError)).toEqual(empty)
  })
})

describe('conversion toast', () => {
  it.each([
    [5, 5, 'success', 'Invoices created', '5 of 5 invoiced.'],
    [3, 5, 'warn', 'Some sales failed', '3 of 5 invoiced, 2 failed.'],
    [0, 1, 'warn', 'Some sales failed', '0 of 1 invoiced, 1 failed.'],
  ])('%i of %i', (ok, total, severity, summary, detail) => {
    expect(conversionToast(ok, total)).toEqual({ severity, summary, detail, life: 3000 })
  })
})

describe('filters', () => {
  const at = (y: number, m: number, d: number, h: number, min: number, s = 0, ms = 0) => new Date(y, m - 1, d, h, min, s, ms)
  const utcText = (date: Date) => date.toISOString().replace('T', ' ').replace('Z', '')
  const drafts: PosDraft[] = [
    { id: 1, customer_name: 'Asha Stores', created_by: 'Meena', created_at: utcText(at(2026, 12, 1, 0, 0)) },
    { id: 2, customer_name: null, created_by: 'Ravi', created_at: utcText(at(2026, 12, 3, 23, 59, 59, 999)) },
    { id: 3, customer_name: 'Bala Traders', created_by: 'Meena', created_at: utcText(at(2026, 12, 4, 0, 0)) },
    { id: 4, customer_name: 'asha textiles', created_by: 'Ravi', created_at: utcText(at(2026, 11, 30, 23, 59, 59, 999)) },
  ]
  it.each<[string, Parameters<typeof filterDrafts>[1], number[]]>([
    ['none', { party: '', operator: null, from: null, to: null }, [1, 2, 3, 4]],
    ['party text, any case', { party: ' ASHA', operator: null, from: null, to: null }, [1, 4]],
    ['walk-in', { party: 'walk', operator: null, from: null, to: null }, [2]],
    ['operator', { party: '', operator: 'Ravi', from: null, to: null }, [2, 4]],
    ['days 1 to 3 inclusive', { party: '', operator: null, from: '2026-12-01', to: '2026-12-03' }, [1, 2]],
    ['from only', { party: '', operator: null, from: '2026-12-04', to: null }, [3]],
  ])('%s', (_label, filters, ids) => {
    expect(filterDrafts(drafts, filters).map((d) => d.id)).toEqual(ids)
  })

  it('the range runs from 00:00:00.000 of the first day to 23:59:59.999 of the last', () => {
    expect(dayRange('2026-12-01', '2026-12-03')).toEqual({ start: at(2026, 12, 1, 0, 0).getTime(), end: at(2026, 12, 3, 23, 59, 59, 999).getTime() })
  })
})
