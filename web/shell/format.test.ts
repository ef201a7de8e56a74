import { describe, expect, it } from 'vitest'
import { formatDate, formatDateTime, formatMoney } from './format'

describe('money', () => {
  it.each<[number | string | null, string]>([
    [0, 'Rs 0.00'],
    [999.5, 'Rs 999.50'],
    [1000, 'Rs 1,000.00'],
    [123456.789, 'Rs 1,23,456.79'],
    [12345678, 'Rs 1,23,45,678.00'],
    [-1234567.1, 'Rs -12,34,567.10'],
    ['2500.5', 'Rs 2,500.50'],
    ['abc', 'Rs 0.00'],
    [null, 'Rs 0.00'],
    [-0.001, 'Rs 0.00'],
  ])('%j → %s', (value, expected) => {
    expect(formatMoney(value)).toBe(expected)
  })
})

describe('dates in the app time zone', () => {
  it('shifts instants into the app time zone and leaves calendar dates alone', () => {
    localStorage.removeItem('app_timezone')
    expect(formatDateTime('2026-03-02T20:00:00Z')).toBe('03-03-2026 1:30 AM')
    expect(formatDate('2026-03-02')).toBe('02-03-2026')
    localStorage.setItem('app_timezone', 'America/New_York')
    expect(formatDateTime('2026-03-02T20:00:00Z')).toBe('02-03-2026 3:00 PM')
    localStorage.setItem('app_timezone', 'Not/AZone')
    expect(formatDateTime('2026-03-02T20:00:00Z')).toBe('03-03-2026 1:30 AM')
    expect(formatDate('garbage')).toBe('')
  })
})
