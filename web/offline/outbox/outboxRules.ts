import { isRecord } from '@shell/isRecord'
import type { OutboxCounts, OutboxEntry, OutboxPayload } from './outboxTypes'

export const SALE_NOT_SYNCED_MESSAGE = 'Sale could not be synced'
export const STORE_NOT_ACTIVE_MESSAGE = 'Local store is not active'
export const SALE_MAY_BE_STORED_MESSAGE =
  'The local store stopped answering while saving the sale, so it may have been saved. Check Day Close before ringing it again.'

/** "OFF-" and the first six characters of the local id, upper-cased. */
export function provisionalReference(localId: string): string {
  return `OFF-${localId.slice(0, 6).toUpperCase()}`
}

/** The reference a queued sale was printed with: its slip's, else the one its local id gives. */
export function referenceOf(entry: Pick<OutboxEntry, 'localId' | 'payload'>): string {
  const kept = entry.payload?.slip.reference
  return typeof kept === 'string' && kept !== '' ? kept : provisionalReference(entry.localId)
}

/**
 * A local id whose reference no sale in `held` has: six hex characters collide about three times
 * in 10,000 sales, and two slips with one reference cannot be told apart at Day Close.
 */
export function freshLocalId(held: ReadonlySet<string>, makeId: () => string, attempts = 1000): string {
  for (let i = 0; i < attempts; i++) {
    const localId = makeId()
    if (!held.has(provisionalReference(localId))) return localId
  }
  throw new Error('Could not make a new offline reference')
}

/** A random version-4 UUID; the fallback covers pages that are not a secure context. */
export function randomUuid(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID()
  const bytes = crypto.getRandomValues(new Uint8Array(16))
  bytes[6] = (bytes[6] & 0x0f) | 0x40
  bytes[8] = (bytes[8] & 0x3f) | 0x80
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`
}

export type UploadFailure = { outcome: 'failed'; message: string } | { outcome: 'stop' }

/**
 * A server refusal (4xx other than 409) fails this sale alone; anything else (no answer, the
 * offline refusal, 409, 5xx) may have reached the server or may succeed later, so the sale stays
 * pending under its key.
 */
export function classifyUploadFailure(error: unknown): UploadFailure {
  const status = isRecord(error) && typeof error.status === 'number' ? error.status : undefined
  if (status === undefined || status < 400 || status > 499 || status === 409) return { outcome: 'stop' }
  const message = isRecord(error) && typeof error.message === 'string' && error.message.trim() !== '' ? error.message : ''
  return { outcome: 'failed', message: message || SALE_NOT_SYNCED_MESSAGE }
}

/** The invoice number of a successful answer as text; null for a draft or when absent. */
export function invoiceIdOf(data: unknown): string | null {
  if (!isRecord(data)) return null
  const id = data.invoice_id
  if (typeof id === 'string' && id !== '') return id
  // The store refuses a number here, and a refused mark would upload the sale again and again.
  if (typeof id === 'number' && Number.isFinite(id)) return String(id)
  return null
}

/** The invoice body to upload, or null when the stored payload cannot be uploaded at all. */
export function invoiceOf(payload: unknown): Record<string, unknown> | null {
  return isRecord(payload) && isRecord(payload.invoice) ? payload.invoice : null
}

export function isOutboxPayload(value: unknown): value is OutboxPayload {
  return isRecord(value) && isRecord(value.invoice) && isRecord(value.slip)
}

function payloadOf(value: unknown): OutboxPayload | null {
  if (!isRecord(value) || !isRecord(value.invoice)) return null
  return { invoice: value.invoice, slip: isRecord(value.slip) ? value.slip : {} }
}

function text(value: unknown): string | null {
  return typeof value === 'string' ? value : null
}

/** Shapes whatever the host returned into queued sales, dropping rows without ids. */
export function toOutboxEntries(rows: unknown): OutboxEntry[] {
  if (!Array.isArray(rows)) return []
  const entries: OutboxEntry[] = []
  for (const row of rows) {
    if (!isRecord(row) || typeof row.localId !== 'string' || typeof row.idempotencyKey !== 'string') continue
    const status = row.status === 'failed' || row.status === 'synced' ? row.status : 'pending'
    entries.push({
      localId: row.localId,
      idempotencyKey: row.idempotencyKey,
      payload: payloadOf(row.payload),
      status,
      error: text(row.error),
      serverInvoiceId: text(row.serverInvoiceId),
      createdAt: text(row.createdAt) ?? '',
    })
  }
  return entries
}

export function toCounts(value: unknown): OutboxCounts {
  const count = (n: unknown) => (typeof n === 'number' && Number.isFinite(n) && n > 0 ? Math.trunc(n) : 0)
  return isRecord(value) ? { pending: count(value.pending), failed: count(value.failed) } : { pending: 0, failed: 0 }
}
