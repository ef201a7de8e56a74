import { afterEach, describe, expect, it } from 'vitest'
import { dayCloseLabel, deleteQueuedSaleText, errorText, formatCaptured, syncNowLabel, syncNowToast, syncedSaleRows } from './outboxTexts'
import type { DeleteCheck, OutboxEntry } from './outboxTypes'

afterEach(() => localStorage.clear())

describe('POS bottom bar texts', () => {
  it.each([
    [0, 'Sync now', 'Day Close'],
    [1, 'Sync now (1)', 'Day Close ⚠'],
    [12, 'Sync now (12)', 'Day Close ⚠'],
  ])('count %i', (n, sync, dayClose) => {
    expect(syncNowLabel(n)).toBe(sync)
    expect(dayCloseLabel(n)).toBe(dayClose)
  })

  it.each([
    [0, { severity: 'success', summary: 'Synced', detail: 'All sales uploaded to the server.', life: 2500 }],
    [3, { severity: 'info', summary: 'Some sales still pending', detail: '3 sale(s) still pending.', life: 2500 }],
  ])('sync now with %i left', (left, expected) => {
    expect(syncNowToast(left)).toEqual(expected)
  })

  it.each<[unknown, string]>([
    ['Local store is locked.', 'Local store is locked.'],
    [new Error('Sale not found or already invoiced.'), 'Sale not found or already invoiced.'],
    [{ message: 'Warehouse is required.', status: 422 }, 'Warehouse is required.'],
    [{ message: '' }, 'Could not save the sale locally'],
    [null, 'Could not save the sale locally'],
  ])('error text of %j', (error, expected) => {
    expect(errorText(error, 'Could not save the sale locally')).toBe(expected)
  })
})

describe('synced offline sales', () => {
  it.each([
    // Asia/Kolkata is UTC+5:30.
    ['2026-12-16 10:35:00', 'Asia/Kolkata', '16/12/2026, 04:05 PM'],
    ['2026-12-16 18:40:09', 'Asia/Kolkata', '17/12/2026, 12:10 AM'],
    ['2026-12-16 06:30:00', 'Asia/Kolkata', '16/12/2026, 12:00 PM'],
    ['2026-01-02 03:04:00', 'UTC', '02/01/2026, 03:04 AM'],
  ])('captured %s in %s is %s', (createdAt, zone, expected) => {
    localStorage.setItem('app_timezone', zone)
    expect(formatCaptured(createdAt)).toBe(expected)
  })

  it('matches each slip to its invoice number, newest first, with the fallbacks', () => {
    const sale = (payload: OutboxEntry['payload'], serverInvoiceId: string | null): OutboxEntry => ({
      localId: 'l',
      idempotencyKey: 'k',
      payload,
      status: 'synced',
      error: null,
      serverInvoiceId,
      createdAt: '2026-12-16 10:35:00',
    })
    const rows = syncedSaleRows([
      sale({ invoice: {}, slip: { reference: 'OFF-3F2A9C', partyName: '  Asha Stores ', grandTotal: 1234567.5 } }, 'POS/26-27/0042'),
      sale({ invoice: {}, slip: { partyName: '   ' } }, null),
      sale(null, null),
    ])
    expect(rows.map(({ sn, slip, invoiceNo, party, total }) => [sn, slip, invoiceNo, party, total])).toEqual([
      [1, '—', '—', 'Walk-in', 'Rs 0.00'],
      [2, '—', '—', 'Walk-in', 'Rs 0.00'],
      [3, 'OFF-3F2A9C', 'POS/26-27/0042', 'Asha Stores', 'Rs 12,34,567.50'],
    ])
  })
})

describe('deleting a queued sale says what is true of the server', () => {
  it.each<[DeleteCheck, string]>([
    [{ kind: 'never-sent' }, 'This removes the sale from this device and cannot be undone. It was never sent to the server, so it will not be invoiced.'],
    [{ kind: 'not-booked' }, 'This removes the sale from this device and cannot be undone. The server has no sale under its key, so it will not be invoiced.'],
    [
      { kind: 'booked', invoiceId: 'INV-0042', draftId: null },
      'The server already booked this sale as invoice INV-0042; its answer never reached this device. Deleting removes only this copy: ' +
        'the sale stays on the server, and ringing it again would book it twice. Retry records it here as synced.',
    ],
    [
      { kind: 'booked', invoiceId: null, draftId: 12 },
      'The server already booked this sale as an uninvoiced draft; its answer never reached this device. Deleting removes only this copy: ' +
        'the sale stays on the server, and ringing it again would book it twice. Retry records it here as synced.',
    ],
    [
      { kind: 'unknown', reason: 'Network Error' },
      'This removes the sale from this device and cannot be undone. The server could not be asked whether it received this sale (Network Error). ' +
        'It was sent before: if the server booked it, the sale stays on the server, and ringing it again would book it twice.',
    ],
  ])('%o', (check, text) => {
    expect(deleteQueuedSaleText(check)).toBe(text)
  })
})
