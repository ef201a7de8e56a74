import { computed, ref, watch } from 'vue'
import { useSessionStore } from '@shell/session'
import { showToast } from '@shell/toasts'
import { errorText, syncedSaleRows } from '@offline/outbox/outboxTexts'
import type { DeleteCheck, OutboxEntry } from '@offline/outbox/outboxTypes'
import { usePosOutbox } from '@offline/outbox/posOutbox'

/** A deletion waiting for its confirmation; `check` is null while the server is being asked. */
export interface PendingDelete {
  sale: OutboxEntry
  check: DeleteCheck | null
}

/** This device's queued (pending and failed) and synced offline sales, for Day Close. */
export function useQueuedSales() {
  const outbox = usePosOutbox()
  const session = useSessionStore()
  const queued = ref<OutboxEntry[]>([])
  const synced = ref<OutboxEntry[]>([])
  const busy = ref<string | null>(null)
  const deleting = ref<PendingDelete | null>(null)
  const syncedRows = computed(() => syncedSaleRows(synced.value))

  async function load(): Promise<void> {
    try {
      const [q, s] = await Promise.all([outbox.list(), outbox.syncedSales()])
      queued.value = q
      synced.value = s
      // A draft converted since it was uploaded shows the invoice it became (the list reloads).
      void outbox.recordConvertedDrafts(s)
    } catch (error) {
      showToast({ severity: 'error', summary: 'Could not load queued sales', detail: errorText(error, 'The local store did not answer.'), life: 5000 })
    }
  }

  async function retry(sale: OutboxEntry): Promise<void> {
    busy.value = sale.localId
    try {
      const outcome = await outbox.retry(sale)
      if (outcome === 'ok') showToast({ severity: 'success', summary: 'Synced', detail: 'The sale was uploaded to the server.', life: 2500 })
      else if (outcome === 'failed') showToast({ severity: 'error', summary: 'Sync failed', detail: 'The server refused the sale; see its error.', life: 4000 })
      else showToast({ severity: 'info', summary: 'Still pending', detail: 'The server could not be reached; the sale stays queued.', life: 4000 })
    } catch (error) {
      showToast({ severity: 'error', summary: 'Error', detail: errorText(error, 'Sale could not be synced'), life: 5000 })
    } finally {
      busy.value = null
      await load()
    }
  }

  /** Opens the confirmation and asks the server whether it booked the sale. */
  async function askDelete(sale: OutboxEntry): Promise<void> {
    if (!session.hasPermission('pos.delete')) return
    deleting.value = { sale, check: null }
    const check = await outbox.deleteCheck(sale)
    if (deleting.value?.sale.localId === sale.localId) deleting.value = { sale, check }
  }

  function cancelDelete(): void {
    deleting.value = null
  }

  async function confirmDelete(): Promise<void> {
    const pending = deleting.value
    deleting.value = null
    if (pending?.check) await remove(pending.sale)
  }

  /** A sale the server booked is recorded as synced by uploading it again under its key. */
  async function retryInstead(): Promise<void> {
    const pending = deleting.value
    deleting.value = null
    if (pending) await retry(pending.sale)
  }

  async function remove(sale: OutboxEntry): Promise<void> {
    if (!session.hasPermission('pos.delete')) return
    busy.value = sale.localId
    try {
      await outbox.deleteSale(sale.localId)
      showToast({ severity: 'success', summary: 'Sale deleted', detail: 'The queued sale was removed from this device.', life: 2500 })
    } catch (error) {
      showToast({ severity: 'error', summary: 'Could not delete', detail: errorText(error, 'Could not delete the sale.'), life: 5000 })
    } finally {
      busy.value = null
      await load()
    }
  }

  // The page may open before the desktop local session has unlocked the store, and stays open
  // while drains upload what it lists.
  watch(
    () => [outbox.active, outbox.changes],
    () => void load(),
  )

  return { outbox, queued, synced, syncedRows, busy, deleting, load, retry, askDelete, cancelDelete, confirmDelete, retryInstead }
}
