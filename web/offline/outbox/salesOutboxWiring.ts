import type { Pinia } from 'pinia'
import { posApi } from '@api/moduleClients'
import { registerLocalSessionParticipant } from '@shell/extensionPoints'
import type { SaleUploader } from './outboxTypes'
import { setSaleUploader, usePosOutbox } from './posOutbox'

/** One queued sale to POST sales/pos-invoices under its idempotency key; resolves with the answer's `data`. */
export const uploadPosSale: SaleUploader = (invoice, idempotencyKey) =>
  posApi.resource<Record<string, unknown>>('sales/pos-invoices').create(invoice, idempotencyKey)

/** Called once by the composition root: the outbox follows the desktop local session. */
export function wireSalesOutbox(pinia: Pinia): void {
  setSaleUploader(uploadPosSale)
  registerLocalSessionParticipant({
    start: () => void usePosOutbox(pinia).start(),
    stop: () => usePosOutbox(pinia).stop(),
  })
}
