import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { cellText, detailFields, displayDate, displayDateTime, displayTime, pageTotals, rangeText } from './display'
import type { Column } from '@app/routing/screenTypes'

beforeEach(() => localStorage.clear())

// The service's zone-less UTC text must not be read on this computer's clock.
const machineZone = process.env.TZ
beforeAll(() => {
  process.env.TZ = 'Asia/Dubai'
})
afterAll(() => {
  if (machineZone === undefined) delete process.env.TZ
  else process.env.TZ = machineZone
})

describe('dates and times on screen (Asia/Kolkata)', () => {
  it.each<[unknown, string, string, string]>([
    ['2026-03-05', '05/03/2026', '05/03/2026', ''],
    ['2026-03-04T20:15:00Z', '05/03/2026', '05/03/2026 01:45 AM', '01:45 AM'],
    ['2026-03-04 20:15:00.000000', '05/03/2026', '05/03/2026 01:45 AM', '01:45 AM'],
    ['2026-03-05T06:40:00Z', '05/03/2026', '05/03/2026 12:10 PM', '12:10 PM'],
    ['', 'N/A', 'N/A', ''],
    [null, 'N/A', 'N/A', ''],
    ['not a date', 'Invalid Date', 'Invalid Date', 'Invalid Date'],
  ])('%j', (value, date, dateTime, time) => {
    const v = value as string | null
    expect(displayDate(v)).toBe(date)
    expect(displayDateTime(v)).toBe(dateTime)
    if (value !== '2026-03-05') expect(displayTime(v)).toBe(time)
  })

  it('follows the stored app time zone', () => {
    localStorage.setItem('app_timezone', 'UTC')
    expect(displayDateTime('2026-03-04T20:15:00Z')).toBe('04/03/2026 08:15 PM')
  })
})

describe('table cells', () => {
  const row = { invoice_number: 'INV-9', number: 'ignored', bill_amount: 1234567.5, is_active: false, items: [1, 2], status: 'PARTIALLY_PAID', receivable: 12500, payable: '-1250.5', settled: 0.001 }
  it.each<[string[], string | undefined, string]>([
    [['order_number', 'invoice_number', 'number'], undefined, 'INV-9'],
    [['bill_amount'], 'money', 'Rs 12,34,567.50'],
    [['is_active'], 'flag', 'No'],
    [['missing'], 'date', 'N/A'],
    [['missing'], 'money', ''],
    [['items'], undefined, '2 entries'],
    [['status'], 'status', 'Partially Paid'],
    [['receivable'], 'balance', 'Rs 12,500.00 Dr'],
    [['payable'], 'balance', 'Rs 1,250.50 Cr'],
    [['settled'], 'balance', 'Rs 0.00'],
    [['invoice_number'], 'party', 'INV-9'],
  ])('%j as %s', (fields, kind, expected) => {
    expect(cellText(row, { header: 'x', fields, kind: kind as 'text' })).toBe(expected)
  })
})

describe('the detail drawer', () => {
  it('shows names instead of ids, money as money and labels from the one dictionary', () => {
    const item = { id: 4, tenant_id: 1, name: 'USB Cable', sku: 'USB-01', hsn_code: '8544', mrp: 299, sale_price: '249.5', category_id: 2, category_name: 'Cables', is_active: true }
    expect(detailFields(item)).toEqual([
      { label: 'Name', text: 'USB Cable' },
      { label: 'SKU', text: 'USB-01' },
      { label: 'HSN', text: '8544' },
      { label: 'MRP', text: 'Rs 299.00' },
      { label: 'Sale Price', text: 'Rs 249.50' },
      { label: 'Category', text: 'Cables' },
      { label: 'Active', text: 'Yes' },
    ])
    const invoice = { customer_id: 21, customer_name: 'Sharma Traders', bill_amount: 118000, narration: null }
    expect(detailFields(invoice)).toEqual([
      { label: 'Customer', text: 'Sharma Traders' },
      { label: 'Bill Amount', text: 'Rs 1,18,000.00' },
      { label: 'Notes', text: '—' },
    ])
  })
})

describe('list words', () => {
  it.each<[Record<string, unknown>, string]>([
    [{ customer_id: null, customer_name: 'Sunita' }, 'Sunita'],
    [{ customer_id: null, customer_name: null }, 'Walk-in'],
    [{ customer_id: 4, customer_name: 'Sharma Traders' }, 'Sharma Traders'],
    [{ vendor_id: 9, vendor_name: null }, ''],
  ])('party of %j is %j', (row, expected) => {
    expect(cellText(row, { header: 'Party', fields: ['customer_name', 'vendor_name'], kind: 'party' })).toBe(expected)
  })

  it.each<[number, number, number, string]>([
    [1, 15, 4448, '1–15 of 4,448'],
    [2, 15, 4448, '16–30 of 4,448'],
    [297, 15, 4448, '4,441–4,448 of 4,448'],
    [1, 100, 123456, '1–100 of 1,23,456'],
    [1, 15, 0, '0 of 0'],
  ])('page %i of %i rows out of %i reads %s', (page, perPage, total, expected) => {
    expect(rangeText(page, perPage, total)).toBe(expected)
  })
})

describe('the totals row of a register page', () => {
  const amount: Column = { header: 'Amount', fields: ['bill_amount', 'amount'], kind: 'money' }
  const party: Column = { header: 'Party', fields: ['customer_name'], kind: 'party' }
  it.each<[string, Record<string, unknown>[], Column[], Record<string, number> | null]>([
    ['sums each money column under its first field, whichever field a row carries',
      [{ bill_amount: 1180 }, { amount: '5000.50' }, { bill_amount: 0.1 }, { bill_amount: 0.2 }], [party, amount], { bill_amount: 6180.8 }],
    ['an empty page totals nothing', [], [amount], { bill_amount: 0 }],
    ['a row without a readable amount adds nothing', [{ bill_amount: 'n/a' }, { bill_amount: 10 }], [amount], { bill_amount: 10 }],
    ['no money column, no totals row', [{ customer_name: 'Asha' }], [party], null],
  ])('%s', (_name, rows, columns, expected) => {
    expect(pageTotals(rows, columns)).toEqual(expected)
  })
})
