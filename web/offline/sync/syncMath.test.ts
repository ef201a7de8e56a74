import { describe, expect, it } from 'vitest'
import {
  cursorOf,
  deletionsCursorAfter,
  deletionsPageParams,
  financialYearFloor,
  groupDeletions,
  nextCursor,
  resourcePageParams,
} from './syncMath'
import { badgeState, syncAge } from './badgeLabel'

describe('financial-year floor', () => {
  it.each<[string, Date, string]>([
    ['10 May 2025', new Date(2025, 4, 10), '2024-04-01'],
    ['10 February 2025', new Date(2025, 1, 10), '2023-04-01'],
    ['31 March 2025', new Date(2025, 2, 31, 23, 59), '2023-04-01'],
    ['1 April 2025', new Date(2025, 3, 1, 0, 0), '2024-04-01'],
    ['31 December 2025', new Date(2025, 11, 31), '2024-04-01'],
  ])('%s gives %s', (_label, today, floor) => expect(financialYearFloor(today)).toBe(floor))
})

describe('sync requests and cursor steps', () => {
  it.each<[string, Parameters<typeof resourcePageParams>, Record<string, unknown>]>([
    [
      'first pull',
      [{ time: '', id: 0 }, '2024-04-01'],
      { per_page: 500, show_deleted: 1, updated_since: '1970-01-01 00:00:00', updated_since_id: 0, date_from: '2024-04-01' },
    ],
    [
      'a later page of the first pull keeps the floor',
      [{ time: '2025-01-01 10:00:00', id: 40 }, '2024-04-01'],
      { per_page: 500, show_deleted: 1, updated_since: '2025-01-01 10:00:00', updated_since_id: 40, date_from: '2024-04-01' },
    ],
    [
      'a pull after seeding has no floor',
      [{ time: '2025-01-01 10:00:00', id: 40 }, null],
      { per_page: 500, show_deleted: 1, updated_since: '2025-01-01 10:00:00', updated_since_id: 40 },
    ],
  ])('%s', (_label, args, expected) => expect(resourcePageParams(...args)).toEqual(expected))

  it.each<[string, { time: string; id: number }, Record<string, unknown>]>([
    ['first deletions request', { time: '', id: 0 }, { per_page: 500, updated_since_id: 0 }],
    ['later deletions request', { time: '2025-02-01 08:00:00', id: 3 }, { per_page: 500, updated_since_id: 3, updated_since: '2025-02-01 08:00:00' }],
  ])('%s', (_label, cursor, expected) => expect(deletionsPageParams(cursor)).toEqual(expected))

  it.each<[string, Record<string, unknown> | null, { time: string; id: number }]>([
    ['no row', null, { time: '', id: 0 }],
    ['a row of nulls', { lastUpdatedAt: null, lastId: null, seededFyFloor: null, lastSyncedAt: null }, { time: '', id: 0 }],
    ['a stored cursor', { lastUpdatedAt: 'T1', lastId: 9, seededFyFloor: '2024-04-01' }, { time: 'T1', id: 9 }],
  ])('cursor of %s', (_label, meta, expected) => expect(cursorOf(meta)).toEqual(expected))

  it.each<[string, Record<string, unknown>, { time: string; id: number }]>([
    ['row with a time', { id: 12, updated_at: 'T2' }, { time: 'T2', id: 12 }],
    ['row without updated_at keeps the time, advances the id', { id: 13 }, { time: 'T1', id: 13 }],
  ])('next cursor: %s', (_label, row, expected) => expect(nextCursor({ time: 'T1', id: 5 }, row)).toEqual(expected))

  it('groups deletions by resource in order of first appearance', () => {
    const entries = [
      { id: 1, resource: 'sales/invoices', resource_id: 10, deleted_at: 'D1' },
      { id: 2, resource: 'master/items', resource_id: 20, deleted_at: 'D2' },
      { id: 3, resource: 'sales/invoices', resource_id: 11, deleted_at: 'D3' },
    ]
    expect([...groupDeletions(entries)]).toEqual([
      ['sales/invoices', [{ id: 10, hard: true }, { id: 11, hard: true }]],
      ['master/items', [{ id: 20, hard: true }]],
    ])
    expect(deletionsCursorAfter({ time: '', id: 0 }, entries)).toEqual({ time: 'D3', id: 3 })
  })
})

describe('status badge', () => {
  const now = Date.parse('2025-05-10T12:00:00Z')
  it.each<[string, string | null, string]>([
    ['never', null, 'not yet'],
    ['59 s', '2025-05-10T11:59:01Z', 'just now'],
    ['60 s', '2025-05-10T11:59:00Z', '1m ago'],
    ['89 s', '2025-05-10T11:58:31Z', '1m ago'],
    ['90 s', '2025-05-10T11:58:30Z', '2m ago'],
    ['59 min 29 s', '2025-05-10T11:00:31Z', '59m ago'],
    ['59 min 30 s', '2025-05-10T11:00:30Z', '1h ago'],
    ['2 h 29 min', '2025-05-10T09:31:00Z', '2h ago'],
    ['2 h 30 min', '2025-05-10T09:30:00Z', '3h ago'],
  ])('age after %s: %s', (_label, at, expected) => expect(syncAge(at, now)).toBe(expected))

  const progress = {
    'sales/invoices': { status: 'done' as const, pulled: 1200 },
    'master/items': { status: 'syncing' as const, pulled: 300 },
  }
  it.each<[string, Parameters<typeof badgeState>[0], string, string]>([
    ['offline wins over a run', { connection: 'outage', syncing: true, progress, lastSyncedAt: null, now }, 'offline', 'Offline · local data'],
    ['pulling, with the sum', { connection: 'up', syncing: true, progress, lastSyncedAt: null, now }, 'syncing', 'Syncing… 1500'],
    [
      'pulling, nothing yet',
      { connection: 'up', syncing: true, progress: { 'master/items': { status: 'syncing', pulled: 0 } }, lastSyncedAt: null, now },
      'syncing',
      'Syncing…',
    ],
    [
      'a run past its resources (deletions)',
      { connection: 'up', syncing: true, progress: { 'master/items': { status: 'error', pulled: 0 } }, lastSyncedAt: null, now },
      'synced',
      'Synced not yet',
    ],
    [
      'after a run whose resources all failed',
      { connection: 'up', syncing: false, progress: { 'master/items': { status: 'error', pulled: 0 } }, lastSyncedAt: '2025-05-10T11:59:50Z', now },
      'synced',
      'Synced just now',
    ],
  ])('%s', (_label, input, kind, label) => expect(badgeState(input)).toMatchObject({ kind, label }))
})
