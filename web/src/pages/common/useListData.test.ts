import { describe, expect, it } from 'vitest'
import { answerMeta } from './useListData'

describe('what a report answers beside its rows', () => {
  it.each<[unknown, Record<string, unknown>]>([
    [{ data: [], total: 0, per_page: 15, current_page: 1, last_page: 1, from: 0, to: 0, totals: { debit: 5 }, opening_balance: 336 }, { totals: { debit: 5 }, opening_balance: 336 }],
    [{ data: [{ id: 1 }], total: 1 }, {}],
    [[{ id: 1 }], {}],
    [null, {}],
  ])('%j → %j', (answer, meta) => {
    expect(answerMeta(answer)).toEqual(meta)
  })
})
