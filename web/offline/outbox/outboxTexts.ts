import type { ToastMessage } from '@shell/toasts'
import { formatMoney, parseServerTime, zonedParts } from '@shell/format'
import { isRecord } from '@shell/isRecord'
import type { DeleteCheck, OutboxEntry } from './outboxTypes'

export const INVOICE_LATER_CHIP = 'Invoice later'
export const INVOICE_LATER_CHIP_TOOLTIP = 'Sales are captured uninvoiced and invoiced at Day Close. Change this in Settings → General.'
export const SYNC_NOW_TOOLTIP = 'Upload captured sales to the server now'
export const DAY_CLOSE_TOOLTIP = 'Review uninvoiced sales & create invoices'
export const INVOICE_LATER_SWITCH = 'Invoice later (this device)'
export const INVOICE_LATER_HINT =
  'Capture POS sales as uninvoiced bills and turn them into GST invoices at Day Close, instead of invoicing each sale immediately. Applies to this device only.'

export function syncNowLabel(pending: number): string {
  return pending > 0 ? `Sync now (${pending})` : 'Sync now'
}

export function dayCloseLabel(failed: number): string {
  return failed > 0 ? 'Day Close ⚠' : 'Day Close'
}

/** What "Sync now" reports once its drain has ended. */
export function syncNowToast(pendingLeft: number): ToastMessage {
  return pendingLeft === 0
    ? { severity: 'success', summary: 'Synced', detail: 'All sales uploaded to the server.', life: 2500 }
    : { severity: 'info', summary: 'Some sales still pending', detail: `${pendingLeft} sale(s) still pending.`, life: 2500 }
}

export function invoiceLaterToast(on: boolean): ToastMessage {
  return on
    ? {
        severity: 'warn',
        summary: 'Invoice later on',
        detail: 'POS sales are captured as uninvoiced bills and invoiced at Day Close. They stay on this device until synced.',
        life: 6000,
      }
    : { severity: 'success', summary: 'Invoice now', detail: 'Each POS sale is invoiced immediately when online.', life: 2500 }
}

/** The toast after a sale was captured to the outbox (POS page). */
export function captureToast(invoiceLater: boolean): ToastMessage {
  return invoiceLater
    ? { severity: 'warn', summary: 'Saved — invoice later', detail: 'Captured as an uninvoiced sale. Create invoices at Day Close.', life: 4000 }
    : {
        severity: 'warn',
        summary: 'Saved (offline)',
        detail: 'Captured offline — syncs when back online. Uninvoiced sales are lost if the device fails before syncing.',
        life: 4000,
      }
}

/** The error's own text when it has one, else the fallback. */
export function errorText(error: unknown, fallback: string): string {
  if (typeof error === 'string' && error.trim() !== '') return error
  if (isRecord(error) || error instanceof Error) {
    const message = (error as { message?: unknown }).message
    if (typeof message === 'string' && message.trim() !== '') return message
  }
  return fallback
}

/** "YYYY-MM-DD HH:MM:SS" in UTC (the store's capture time) as DD/MM/YYYY, hh:mm AM/PM in the app time zone. */
export function formatCaptured(createdAt: string): string {
  const date = parseServerTime(createdAt)
  if (!date) return createdAt
  const p = zonedParts(date)
  const hour = p.hour % 12 === 0 ? 12 : p.hour % 12
  return `${p.day}/${p.month}/${p.year}, ${String(hour).padStart(2, '0')}:${String(p.minute).padStart(2, '0')} ${p.hour < 12 ? 'AM' : 'PM'}`
}

export interface SyncedSaleRow {
  localId: string
  sn: number
  slip: string
  invoiceNo: string
  party: string
  total: string
  captured: string
}

/**
 * Rows of "Synced offline sales": each offline slip beside the invoice number it became, newest
 * first (the store lists oldest first), so today's slips are on the first page.
 */
export function syncedSaleRows(sales: OutboxEntry[]): SyncedSaleRow[] {
  return [...sales].reverse().map((sale, i) => {
    const slip = sale.payload?.slip ?? {}
    const party = typeof slip.partyName === 'string' ? slip.partyName.trim() : ''
    return {
      localId: sale.localId,
      sn: i + 1,
      slip: typeof slip.reference === 'string' && slip.reference !== '' ? slip.reference : '—',
      invoiceNo: sale.serverInvoiceId ?? '—',
      party: party || 'Walk-in',
      total: formatMoney(typeof slip.grandTotal === 'number' ? slip.grandTotal : 0),
      captured: formatCaptured(sale.createdAt),
    }
  })
}

/** The confirmation before a queued sale is deleted from this device: what is true of the server's copy. */
export function deleteQueuedSaleText(check: DeleteCheck): string {
  const gone = 'This removes the sale from this device and cannot be undone.'
  switch (check.kind) {
    case 'never-sent':
      return `${gone} It was never sent to the server, so it will not be invoiced.`
    case 'not-booked':
      return `${gone} The server has no sale under its key, so it will not be invoiced.`
    case 'booked': {
      const what = check.invoiceId !== null ? `as invoice ${check.invoiceId}` : 'as an uninvoiced draft'
      return (
        `The server already booked this sale ${what}; its answer never reached this device. ` +
        'Deleting removes only this copy: the sale stays on the server, and ringing it again would book it twice. ' +
        'Retry records it here as synced.'
      )
    }
    case 'unknown':
      return (
        `${gone} The server could not be asked whether it received this sale (${check.reason}). ` +
        'It was sent before: if the server booked it, the sale stays on the server, and ringing it again would book it twice.'
      )
  }
}
