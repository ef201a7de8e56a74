import type { Pinia } from 'pinia'
import { posApi } from '@api/moduleClients'
import { useConnectionStore } from '@shell/connection'
import { registerLocalSessionParticipant, registerShellMountTask } from '@shell/extensionPoints'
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
