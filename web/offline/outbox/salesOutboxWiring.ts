import type { Pinia } from 'pinia'
import { posApi } from '@api/moduleClients'
import { useConnectionStore } from '@shell/connection'
import { registerLocalSessionParticipant, registerShellMountTask } from '@shell/extensionPoints'
import { isRecord } from '@shell/isRecord'
import type { SaleBookingLookup, SaleUploader } from './outboxTypes'
import { setSaleBookingLookup, setSaleUploader, usePosOutbox } from './posOutbox'

/** One queued sale to POST sales/pos-invoices under its idempotency key; resolves with the answer's `data`. */
export const uploadPosSale: SaleUploader = (invoice, idempotencyKey) =>
  posApi.resource<Record<string, unknown>>('sales/pos-invoices').create(invoice, idempotencyKey)

/** Whether the server booked a sale under this idempotency key. */
export const lookUpPosSaleBooking: SaleBookingLookup = async (idempotencyKey) => {
  const data = await posApi.call<unknown>('GET sales/pos-invoices/by-key/{id}', { ids: [idempotencyKey] })
  // An answer that says neither must not read as "not booked".
  if (!isRecord(data) || typeof data.booked !== 'boolean') throw new Error('The server did not say whether it has this sale.')
  if (!data.booked) return { booked: false }
  const invoiceId = typeof data.invoice_id === 'string' || typeof data.invoice_id === 'number' ? String(data.invoice_id) : null
  return { booked: true, invoiceId, draftId: typeof data.draft_id === 'number' ? data.draft_id : null }
}

/** Called once by the composition root: the outbox follows the desktop local session. */
export function wireSalesOutbox(pinia: Pinia): void {
  setSaleUploader(uploadPosSale)
  setSaleBookingLookup(lookUpPosSaleBooking)
  registerLocalSessionParticipant({
    start: () => void usePosOutbox(pinia).start(),
    stop: () => usePosOutbox(pinia).stop(),
  })
}

declare global {
  interface Window {
    __merovaOutboxHook?: { outbox: ReturnType<typeof usePosOutbox>; connection: ReturnType<typeof useConnectionStore> }
  }
}

/** End-to-end builds only: the page's own outbox store, for tests that capture sales without the POS page. */
export function exposeOutboxForTests(pinia: Pinia): void {
  if (import.meta.env.VITE_E2E_HOOKS !== '1') return
  registerShellMountTask(() => {
    window.__merovaOutboxHook = { outbox: usePosOutbox(pinia), connection: useConnectionStore(pinia) }
    return () => delete window.__merovaOutboxHook
  })
}
