import { describe, expect, it } from 'vitest'
import { customerEntries, historyHeading, matchCustomers, walkinFrom } from './posCustomerRules'
import type { PosCustomer } from './posTypes'

const customers: PosCustomer[] = [
  { id: 1, name: 'Asha Traders', phone: '9876543210' },
  { id: 2, name: 'Ashok Kumar', phone: '9123456789' },
  { id: 3, name: 'Meera', phone: null },
  ...Array.from({ length: 10 }, (_, i) => ({ id: 10 + i, name: `Sharma ${i}`, phone: null })),
]

describe('customer suggestions', () => {
  it.each<[string, string, number[]]>([
    ['two letters are too few', 'as', []],
    ['three letters, any case', 'ASH', [1, 2]],
    ['four digits are too few', '9876', []],
    ['five digits match the phone', '98765', [1]],
    ['a name inside', 'eer', [3]],
    ['at most eight', 'sharma', [10, 11, 12, 13, 14, 15, 16, 17]],
  ])('%s', (_name, text, ids) => {
    expect(matchCustomers(customers, text).map((c) => c.id)).toEqual(ids)
  })

  it('offers the matches, the walk-in history, then walk-in and create', () => {
    const entries = customerEntries(customers, '98765', { phone: '98765', count: 2, names: ['Ravi', 'R. Kumar'] }, true)
    expect(entries).toEqual([
      { kind: 'customer', customer: customers[0] },
      { kind: 'walkin-name', name: 'Ravi' },
      { kind: 'walkin-name', name: 'R. Kumar' },
      { kind: 'walkin', text: '98765' },
      { kind: 'create', text: '98765' },
    ])
    // History with no names gives one entry shown as "No name saved"; no create without the permission.
    expect(customerEntries([], '55555', { phone: '55555', count: 1, names: [] }, false)).toEqual([
      { kind: 'walkin-name', name: '' },
      { kind: 'walkin', text: '55555' },
    ])
    expect(customerEntries(customers, '  ', null, true)).toEqual([])
  })

  it('history heading and walk-ins from text', () => {
    expect([historyHeading(1), historyHeading(3)]).toEqual(['Walk-in history · 1 invoice', 'Walk-in history · 3 invoices'])
    expect([walkinFrom(' 98765 '), walkinFrom('Ravi 2')]).toEqual([
      { name: '', phone: '98765' },
      { name: 'Ravi 2', phone: '' },
    ])
  })
})
