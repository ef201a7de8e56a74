import { describe, expect, it } from 'vitest'
import { documentNumberOf } from './documentNumber'

describe('document number of a record', () => {
  it.each<[string, Record<string, unknown> | null, string]>([
    ['sales invoice', { id: 7, invoice_number: 'INV/0007', customer_id: 3 }, 'INV/0007'],
    // A purchase bill carries our number and the supplier's; ours names the tab.
    ['purchase bill', { invoice_number: 'BILL/0002', bill_number: 'SUP-48213' }, 'BILL/0002'],
    ['credit note with an empty generic number', { number: null, credit_note_number: 'CN/0001' }, 'CN/0001'],
    ['quotation', { number: 'QT/0001' }, 'QT/0001'],
    ['blank number skipped', { number: '  ', order_number: 'SO/0003' }, 'SO/0003'],
    ['no number', { id: 4, name: 'Walk-in' }, ''],
    ['no record', null, ''],
  ])('%s', (_label, record, expected) => {
    expect(documentNumberOf(record)).toBe(expected)
  })
})
