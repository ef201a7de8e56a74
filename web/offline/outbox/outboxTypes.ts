import type { OutboxStatus } from '@shell/offlineStore'

export type { OutboxStatus }

/** One line of the receipt slip as the outbox reads it back. */
export interface SlipLine {
  name?: string
  qty?: number
  unitPrice?: number
  lineTotal?: number
}

/** The parts of a receipt slip the outbox screens read; the POS page builds the whole slip. */
export interface OutboxSlip {
  reference?: string
  partyName?: string | null
  grandTotal?: number
  lines?: SlipLine[]
  [field: string]: unknown
}

/** What a captured sale stores: the POS invoice request body and its receipt slip. */
export interface OutboxPayload {
  invoice: Record<string, unknown>
  slip: OutboxSlip
}

/** A queued sale as the store's outbox commands give it back. */
export interface OutboxEntry {
  localId: string
  idempotencyKey: string
  /** Null when the stored text is not valid JSON. */
  payload: OutboxPayload | null
  status: OutboxStatus
  error: string | null
  serverInvoiceId: string | null
  createdAt: string
}

export interface OutboxCounts {
  pending: number
  failed: number
}

export type UploadOutcome = 'ok' | 'failed' | 'stop'

/**
 * Sends one sale's invoice body to the server under its idempotency key. Resolves with the
 * answer's `data`; rejects with the normalized API error.
 */
export type SaleUploader = (invoice: Record<string, unknown>, idempotencyKey: string) => Promise<unknown>

/** What the server says about the sale it received under one idempotency key, if any. */
export type ServerBooking = { booked: true; invoiceId: string | null; draftId: number | null } | { booked: false }

/** Asks the server whether a sale was booked under `idempotencyKey`; rejects when it cannot be asked. */
export type SaleBookingLookup = (idempotencyKey: string) => Promise<ServerBooking>

/** What is known about a queued sale before it is deleted from the device. */
export type DeleteCheck =
  | { kind: 'booked'; invoiceId: string | null; draftId: number | null }
  | { kind: 'not-booked' }
  | { kind: 'never-sent' }
  | { kind: 'unknown'; reason: string }
