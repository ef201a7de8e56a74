import { describe, expect, it } from 'vitest'
import { dateOfDay, dayOfDate } from './calendarDay'

describe('calendar day and date picker value', () => {
  it.each<[string | null, [number, number, number] | null]>([
    ['2026-03-02', [2026, 2, 2]],
    ['2024-02-29', [2024, 1, 29]],
    ['2025-02-29', null],
    ['2026-13-01', null],
    ['02/03/2026', null],
    ['', null],
    [null, null],
  ])('%s', (text, parts) => {
    const date = dateOfDay(text)
    expect(date === null ? null : [date.getFullYear(), date.getMonth(), date.getDate()]).toEqual(parts)
  })

  it.each<[Date | null, string]>([
    [new Date(2026, 2, 2), '2026-03-02'],
    // Late evening stays on its own local day.
    [new Date(2026, 11, 31, 23, 59), '2026-12-31'],
    [new Date(Number.NaN), ''],
    [null, ''],
  ])('%s → %s', (date, text) => {
    expect(dayOfDate(date)).toBe(text)
  })
})
