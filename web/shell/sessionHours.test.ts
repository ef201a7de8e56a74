import { describe, expect, it } from 'vitest'
import { sessionHoursVerdict } from './sessionHours'

// 12:00 UTC is 17:30 in Asia/Kolkata.
const NOON_UTC = new Date('2026-03-02T12:00:00Z')

describe('session-hours check', () => {
  it.each<[string, { is_owner?: boolean; login_to?: string | null }, unknown]>([
    ['7 minutes ahead', { login_to: '17:37:00' }, { kind: 'banner', text: 'Your session ends at 5:37 PM — 7 minutes remaining. Save your work.' }],
    ['1 minute ahead', { login_to: '17:31' }, { kind: 'banner', text: 'Your session ends at 5:31 PM — 1 minute remaining. Save your work.' }],
    ['10 minutes ahead', { login_to: '17:40' }, { kind: 'banner' }],
    ['11 minutes ahead', { login_to: '17:41' }, { kind: 'none' }],
    ['owner', { is_owner: true, login_to: '17:37' }, { kind: 'none' }],
    ['no end time', { login_to: null }, { kind: 'none' }],
    ['end time now', { login_to: '17:30' }, { kind: 'expired' }],
    ['end time passed', { login_to: '09:00' }, { kind: 'expired' }],
  ])('%s', (_label, user, expected) => {
    expect(sessionHoursVerdict(user, NOON_UTC, 'Asia/Kolkata')).toMatchObject(expected as object)
  })

  it('counts in the app time zone and shows hour 0 as 12', () => {
    // 18:55 UTC is 00:25 in Asia/Kolkata on the next day.
    const late = new Date('2026-03-02T18:55:00Z')
    expect(sessionHoursVerdict({ login_to: '00:30' }, late, 'Asia/Kolkata')).toEqual({
      kind: 'banner',
      text: 'Your session ends at 12:30 AM — 5 minutes remaining. Save your work.',
    })
    expect(sessionHoursVerdict({ login_to: '00:30' }, late, 'UTC')).toEqual({ kind: 'expired' })
  })
})
