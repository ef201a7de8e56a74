import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { formatDate, formatDateTime, formatMoney, formatTime, parseServerTime } from './format'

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
    [1.005, 'Rs 1.00'], // the double just below 1.005
    [999999999.99, 'Rs 99,99,99,999.99'],
    [1e21, 'Rs 1,00,00,00,00,00,00,00,00,00,000.00'],
    [2 ** 70, 'Rs 1,18,05,91,62,07,17,41,13,03,424.00'],
    [-1e21, 'Rs -1,00,00,00,00,00,00,00,00,00,000.00'],
  ])('%j → %s', (value, expected) => {
    expect(formatMoney(value)).toBe(expected)
  })
})

describe('dates in the app time zone', () => {
  it('shifts instants into the app time zone and leaves calendar dates alone', () => {
    localStorage.removeItem('app_timezone')
    expect(formatDateTime('2026-03-02T20:00:00Z')).toBe('03/03/2026 1:30 AM')
    expect(formatDate('2026-03-02')).toBe('02/03/2026')
    localStorage.setItem('app_timezone', 'America/New_York')
    expect(formatDateTime('2026-03-02T20:00:00Z')).toBe('02/03/2026 3:00 PM')
    localStorage.setItem('app_timezone', 'Not/AZone')
    expect(formatDateTime('2026-03-02T20:00:00Z')).toBe('03/03/2026 1:30 AM')
    expect(formatDate('garbage')).toBe('')
  })
})

describe('server timestamps', () => {
  // A computer clock away from UTC, as at a shop in India or abroad, so local parsing would show.
  const machineZone = process.env.TZ
  beforeAll(() => {
    process.env.TZ = 'America/Los_Angeles'
  })
  afterAll(() => {
    if (machineZone === undefined) delete process.env.TZ
    else process.env.TZ = machineZone
  })

  // The service writes UTC without a zone; Asia/Kolkata is UTC+5:30.
  it.each<[string, string | null]>([
    ['2026-03-02 20:00:00', '2026-03-02T20:00:00.000Z'],
    ['2026-03-02 20:00:00.123456', '2026-03-02T20:00:00.123Z'],
    ['2026-03-02 20:00:00.5', '2026-03-02T20:00:00.500Z'],
    ['2026-03-02T20:00:00', '2026-03-02T20:00:00.000Z'],
    ['2026-03-02 20:00', '2026-03-02T20:00:00.000Z'],
    ['2026-03-02T20:00:00Z', '2026-03-02T20:00:00.000Z'],
    ['2026-03-02T20:00:00+05:30', '2026-03-02T14:30:00.000Z'],
    ['2026-03-02T20:00:00.000000Z', '2026-03-02T20:00:00.000Z'],
    ['2026-02-31 10:00:00', null],
    ['yesterday', null],
    ['', null],
  ])('%j is the instant %s', (text, iso) => {
    expect(parseServerTime(text)?.toISOString() ?? null).toBe(iso)
  })

  it.each<[string, string, string]>([
    ['2026-03-02 20:00:00.123456', '03/03/2026 1:30 AM', '1:30 AM'],
    ['2026-03-02 06:29:59', '02/03/2026 11:59 AM', '11:59 AM'],
    ['2026-03-02 18:30:00', '03/03/2026 12:00 AM', '12:00 AM'],
  ])('%s shows as %s in the app time zone', (text, dateTime, time) => {
    localStorage.removeItem('app_timezone')
    expect(formatDateTime(text)).toBe(dateTime)
    expect(formatTime(text)).toBe(time)
  })
})
