import { describe, expect, it } from 'vitest'
import { dayText, monthOf, parseDayText } from './dayText'

describe('calendar days as text', () => {
  it.each<[string | null, string]>([
    ['2026-11-17', '17/11/2026'],
    ['2026-01-05', '05/01/2026'],
    ['2024-02-29', '29/02/2024'],
    ['2026-02-29', ''],
    ['2026-13-01', ''],
    ['17-11-2026', ''],
    ['', ''],
    [null, ''],
  ])('%s reads %j', (iso, text) => {
    expect(dayText(iso)).toBe(text)
  })

  it.each<[string, string | null]>([
    ['17/11/2026', '2026-11-17'],
    ['7/1/2026', '2026-01-07'],
    ['17-11-2026', '2026-11-17'],
    ['17.11.2026', '2026-11-17'],
    [' 01/04/2026 ', '2026-04-01'],
    ['29/02/2000', '2000-02-29'],
    ['29/02/1900', null],
    ['31/04/2026', null],
    ['11/17/2026', null],
    ['2026-11-17', null],
    ['', null],
  ])('typed %j is %j', (text, iso) => {
    expect(parseDayText(text)).toBe(iso)
  })

  it.each<[string, string, string]>([
    ['2026-11-17', '2026-11-01', '2026-11-30'],
    ['2026-12-01', '2026-12-01', '2026-12-31'],
    ['2024-02-10', '2024-02-01', '2024-02-29'],
    ['2026-02-28', '2026-02-01', '2026-02-28'],
  ])('the month of %s runs %s to %s', (day, from, to) => {
    expect(monthOf(day)).toEqual({ from, to })
  })
})
