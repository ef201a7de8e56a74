import { defineStore } from 'pinia'
import { computed, ref, watch } from 'vue'
import { bridgeErrorText } from '@shell/bridge'
import { useConnectionStore } from '@shell/connection'
import { localSessionTenant } from '@shell/localSession'
import { isRecord } from '@shell/isRecord'
import { offlineStore } from '@shell/offlineStore'
import { POS_SYNC_PAUSED_KEY } from '@shell/storageKeys'
import { storedTenantId } from '@shell/tenant'
import {
  SALE_MAY_BE_STORED_MESSAGE,
  SALE_NOT_SYNCED_MESSAGE,
  STORE_NOT_ACTIVE_MESSAGE,
  classifyUploadFailure,
  freshLocalId,
  invoiceIdOf,
  invoiceOf,
  provisionalReference,
  randomUuid,
  referenceOf,
  toCounts,
  toOutboxEntries,
} from './outboxRules'
import type {
  DeleteCheck,
  OutboxCounts,
  OutboxEntry,
  OutboxPayload,
  OutboxStatus,
  SaleBookingLookup,
  SaleUploader,
  UploadOutcome,
} from './outboxTypes'
import { forgetSent, markSent, wasSent } from './sentSales'

function readPausedFlag(): boolean {
  try {
    return localStorage.getItem(POS_SYNC_PAUSED_KEY) === '1'
  } catch {
    return false
  }
}

// The invoice-later flag belongs to the device and is read once, when the script loads.
const pausedAtLoad = readPausedFlag()

let uploader: SaleUploader | null = null
let bookingLookup: SaleBookingLookup | null = null

/** Wires the REST upload of one sale; until then a drain uploads nothing and keeps every sale. */
export function setSaleUploader(next: SaleUploader | null): void {
  uploader = next
}

/** Wires the REST question whether a sale was booked under its key; until then nobody can tell. */
export function setSaleBookingLookup(next: SaleBookingLookup | null): void {
  bookingLookup = next
}

/** Host failures arrive as bare text; callers get an Error whose message is that text. */
async function host<T>(call: Promise<T>): Promise<T> {
  try {
    return await call
  } catch (error) {
    throw error instanceof Error ? error : new Error(bridgeErrorText(error))
  }
}

function errorMessage(error: unknown): string | null {
  const message = isRecord(error) || error instanceof Error ? (error as { message?: unknown }).message : error
  return typeof message === 'string' && message.trim() !== '' ? message : null
}

export type SalePayloadBuilder = (reference: string) => OutboxPayload | Promise<OutboxPayload>

export const usePosOutbox = defineStore('posOutbox', () => {
  const paused = ref(pausedAtLoad)
  const counts = ref<OutboxCounts>({ pending: 0, failed: 0 })
  const draining = ref(false)
  // Bumped whenever a sale is added, uploaded, marked, edited or deleted, so lists of it refresh.
  const changes = ref(0)
  // Set while the local session runs, so that screens opened before it started can load then.
  const active = ref(false)
  let statusWatcherInstalled = false
  // Bumped by every stop, so work begun for one session never lands in the next.
  let epoch = 0
  // Uploads, edits and deletions run one at a time: an edit or delete made while a drain is
  // uploading that very sale would otherwise be lost or end up on the server anyway.
  let tail: Promise<unknown> = Promise.resolve()
  // The references of every sale the outbox holds, read once per session and kept up to date by enqueue.
  let references: { tenant: number; epoch: number; held: Set<string> } | null = null

  function exclusive<T>(task: () => Promise<T>): Promise<T> {
    const run = tail.then(task, task)
    tail = run.then(
      () => undefined,
      () => undefined,
    )
    return run
  }

  function sameSession(tenant: number, startedIn: number): boolean {
    return epoch === startedIn && localSessionTenant() === tenant
  }

  function activeTenant(): number {
    const tenant = localSessionTenant()
    if (tenant === null) throw new Error(STORE_NOT_ACTIVE_MESSAGE)
    return tenant
  }

  async function refreshCounts(): Promise<void> {
    const tenant = localSessionTenant()
    if (tenant === null) {
      counts.value = { pending: 0, failed: 0 }
      return
    }
    const startedIn = epoch
    try {
      const fresh = toCounts(await host(offlineStore.saleCounts(tenant)))
      if (sameSession(tenant, startedIn)) counts.value = fresh
    } catch (error) {
      console.warn('Sales outbox counts unavailable:', bridgeErrorText(error))
    }
  }

  async function pushSale(tenant: number, sale: OutboxEntry): Promise<UploadOutcome> {
    const invoice = invoiceOf(sale.payload)
    if (invoice === null) {
      await host(offlineStore.saleMarkFailed(tenant, sale.localId, SALE_NOT_SYNCED_MESSAGE))
      changes.value += 1
      return 'failed'
    }
    // The REST client signs requests as the stored user; a sale must never go up under another business.
    if (uploader === null || storedTenantId() !== tenant) return 'stop'
    let data: unknown
    markSent(sale.localId)
    try {
      data = await uploader(invoice, sale.idempotencyKey)
    } catch (error) {
      const failure = classifyUploadFailure(error)
      if (failure.outcome === 'stop') return 'stop'
      await host(offlineStore.saleMarkFailed(tenant, sale.localId, failure.message))
      changes.value += 1
      return 'failed'
    }
    try {
      // The facade's type says text; the command takes null for a draft, which has no number yet.
      await host(offlineStore.saleMarkSynced(tenant, sale.localId, invoiceIdOf(data) as string))
    } catch (error) {
      // Left pending: the next drain sends it again under the same key and the server recognises it.
      console.warn('Sales outbox could not record an upload:', bridgeErrorText(error))
      return 'stop'
    }
    forgetSent(sale.localId)
    changes.value += 1
    return 'ok'
  }

  async function drain(): Promise<void> {
    const tenant = localSessionTenant()
    if (tenant === null || draining.value) return
    draining.value = true
    const startedIn = epoch
    try {
      await exclusive(async () => {
        const sales = toOutboxEntries(await host(offlineStore.salePending(tenant)))
        for (const sale of sales) {
          if (!sameSession(tenant, startedIn)) break
          if ((await pushSale(tenant, sale)) === 'stop') break
        }
      })
    } catch (error) {
      console.warn('Sales outbox drain ended:', bridgeErrorText(error))
    } finally {
      draining.value = false
      await refreshCounts()
    }
  }

  /** Whether the outbox holds the sale; fails with a text that says so when the store cannot tell. */
  async function isStored(tenant: number, localId: string): Promise<boolean> {
    try {
      const all = toOutboxEntries(await host(offlineStore.saleList(tenant, ['pending', 'failed', 'synced'])))
      return all.some((s) => s.localId === localId)
    } catch {
      throw new Error(SALE_MAY_BE_STORED_MESSAGE)
    }
  }

  async function heldReferences(tenant: number): Promise<Set<string>> {
    if (references?.tenant !== tenant || references.epoch !== epoch) {
      const all = toOutboxEntries(await host(offlineStore.saleList(tenant, ['pending', 'failed', 'synced'])))
      references = { tenant, epoch, held: new Set(all.map(referenceOf)) }
    }
    return references.held
  }

  /** `idempotencyKey`: the key of an online attempt of the same sale that got no answer, when there was one. */
  async function enqueue(build: SalePayloadBuilder, sentKey?: string): Promise<{ localId: string; reference: string }> {
    const tenant = activeTenant()
    const idempotencyKey = sentKey ?? randomUuid()
    const held = await heldReferences(tenant)
    const localId = freshLocalId(held, randomUuid)
    const reference = provisionalReference(localId)
    held.add(reference)
    const payload = await build(reference)
    // A key handed over from an online attempt that got no answer was sent already.
    if (sentKey !== undefined) markSent(localId)
    try {
      await host(offlineStore.saleEnqueue(tenant, localId, idempotencyKey, payload))
    } catch (error) {
      // The host may have stored the sale and lost only its answer (it stopped mid-call): a cashier
      // told it failed would ring it again, so look it up before saying so.
      if (!(await isStored(tenant, localId))) throw error
    }
    changes.value += 1
    await refreshCounts()
    return { localId, reference }
  }

  async function list(statuses: OutboxStatus[] = ['pending', 'failed']): Promise<OutboxEntry[]> {
    const tenant = localSessionTenant()
    if (tenant === null) return []
    return toOutboxEntries(await host(offlineStore.saleList(tenant, statuses)))
  }

  function syncedSales(): Promise<OutboxEntry[]> {
    return list(['synced'])
  }

  async function retry(sale: Pick<OutboxEntry, 'localId'>): Promise<UploadOutcome> {
    const tenant = localSessionTenant()
    if (tenant === null) return 'stop'
    const startedIn = epoch
    try {
      return await exclusive(async () => {
        // Upload the sale as stored now: it may have been edited or uploaded since the caller read it.
        const current = toOutboxEntries(await host(offlineStore.saleList(tenant))).find((s) => s.localId === sale.localId)
        if (current?.status === 'synced') return 'ok'
        if (current === undefined || !sameSession(tenant, startedIn)) return 'stop'
        return pushSale(tenant, current)
      })
    } finally {
      await refreshCounts()
    }
  }

  async function updateSale(localId: string, payload: OutboxPayload): Promise<void> {
    const tenant = activeTenant()
    try {
      // The idempotency key stays: an earlier upload may have reached the server unanswered.
      await exclusive(() => host(offlineStore.saleUpdate(tenant, localId, payload)))
      changes.value += 1
    } finally {
      await refreshCounts()
    }
  }

  /**
   * Whether the server booked a queued sale, asked before it is deleted: an upload whose answer was
   * lost may have been booked, and deleting the device copy then leaves the server's invoice.
   */
  async function deleteCheck(sale: Pick<OutboxEntry, 'localId' | 'idempotencyKey' | 'status'>): Promise<DeleteCheck> {
    let reason = 'the server is not reachable'
    // The REST client asks as the stored user; another business's answer says nothing about this sale.
    if (bookingLookup !== null && storedTenantId() === localSessionTenant()) {
      try {
        const booking = await bookingLookup(sale.idempotencyKey)
        return booking.booked ? { kind: 'booked', invoiceId: booking.invoiceId, draftId: booking.draftId } : { kind: 'not-booked' }
      } catch (error) {
        reason = errorMessage(error) ?? reason
      }
    }
    if (sale.status === 'pending' && !wasSent(sale.localId)) return { kind: 'never-sent' }
    return { kind: 'unknown', reason }
  }

  /** Synced invoice-later sales whose draft the server has since turned into an invoice get its number. */
  async function recordConvertedDrafts(sales: readonly OutboxEntry[]): Promise<void> {
    const tenant = localSessionTenant()
    const lookup = bookingLookup
    if (tenant === null || lookup === null || storedTenantId() !== tenant) return
    const drafts = sales.filter((s) => s.status === 'synced' && s.serverInvoiceId === null)
    const answers = await Promise.allSettled(drafts.map((s) => lookup(s.idempotencyKey)))
    let recorded = 0
    for (const [i, answer] of answers.entries()) {
      if (answer.status !== 'fulfilled' || !answer.value.booked || answer.value.invoiceId === null) continue
      try {
        await host(offlineStore.saleMarkSynced(tenant, drafts[i].localId, answer.value.invoiceId))
        recorded += 1
      } catch (error) {
        console.warn('Sales outbox could not record an invoice number:', bridgeErrorText(error))
      }
    }
    if (recorded > 0) changes.value += 1
  }

  async function deleteSale(localId: string): Promise<void> {
    const tenant = activeTenant()
    try {
      await exclusive(() => host(offlineStore.saleDelete(tenant, localId)))
      forgetSent(localId)
      changes.value += 1
    } finally {
      await refreshCounts()
    }
  }

  function setPaused(flag: boolean): void {
    paused.value = flag
    try {
      localStorage.setItem(POS_SYNC_PAUSED_KEY, flag ? '1' : '0')
    } catch (error) {
      console.warn('Could not store the invoice-later setting:', error)
    }
    if (!flag) void drain()
  }

  function installStatusWatcher(): void {
    if (statusWatcherInstalled) return
    statusWatcherInstalled = true
    const connection = useConnectionStore()
    watch(
      () => connection.status,
      (now, before) => {
        if (now === 'up' && before !== 'up' && !paused.value) void drain()
      },
    )
  }

  async function start(): Promise<void> {
    active.value = localSessionTenant() !== null
    installStatusWatcher()
    await refreshCounts()
    if (!paused.value) await drain()
  }

  function stop(): void {
    epoch += 1
    active.value = false
    counts.value = { pending: 0, failed: 0 }
  }

  return {
    paused: computed(() => paused.value),
    counts: computed(() => counts.value),
    draining: computed(() => draining.value),
    active: computed(() => active.value),
    changes: computed(() => changes.value),
    enqueue,
    drain,
    list,
    syncedSales,
    retry,
    updateSale,
    deleteCheck,
    deleteSale,
    recordConvertedDrafts,
    setPaused,
    refreshCounts,
    start,
    stop,
  }
})
