// The Idempotency-Key of a document write: made at the first attempt, kept while the same save is
// retried, dropped after success. A write the server plainly refused (a 4xx other than 409) drops it on
// create, since the next attempt is a new write; an update keeps it. A write whose fate is unknown (no
// answer, 409, a server error) keeps it: the first attempt may have been stored, and only the same key
// lets the server recognise the retry instead of booking the document twice. A retry whose body has
// changed is a different write and gets a new key, so the server never answers it with the old one.

import { isApiError } from '@shell/apiError'

export type WriteKind = 'create' | 'update'

export interface IdempotencyKeeper {
  /** The key of the current save of `body` (its JSON text), made now when there is none or the body changed. */
  current(body?: string): string
  succeeded(): void
  failed(kind: WriteKind, status: number | undefined): void
  /** The key held, if any (for tests and diagnostics). */
  peek(): string | null
  /** The key held with the body it was sent for, to carry an unfinished save across a page reload. */
  held(): { key: string; body: string } | null
  /** Takes over a key held before a reload: the same body sent again goes out under it. */
  adopt(key: string, body: string): void
}

/** The server answered and refused the write: repeating it unchanged cannot succeed. */
export function plainlyRefused(status: number | undefined): boolean {
  return status !== undefined && status >= 400 && status < 500 && status !== 409
}

export function idempotencyKeeper(makeKey: () => string): IdempotencyKeeper {
  let key: string | null = null
  let sent: string | undefined
  return {
    current(body) {
      if (body !== undefined && sent !== undefined && body !== sent) key = null
      key ??= makeKey()
      sent = body
      return key
    },
    succeeded() {
      key = null
      sent = undefined
    },
    failed(kind, status) {
      if (kind === 'create' && plainlyRefused(status)) key = null
    },
    peek: () => key,
    held: () => (key !== null && sent !== undefined ? { key, body: sent } : null),
    adopt(kept, body) {
      key = kept
      sent = body
    },
  }
}

/** The status of a failed call, when it carries one. */
export function failureStatus(error: unknown): number | undefined {
  return typeof error === 'object' && error !== null && 'status' in error && typeof error.status === 'number' ? error.status : undefined
}

/** The message of a failed call, or the fallback text. */
export function failureMessage(error: unknown, fallback: string): string {
  const message = typeof error === 'object' && error !== null && 'message' in error ? error.message : undefined
  return typeof message === 'string' && message.trim() !== '' ? message : fallback
}

export const UNREACHABLE_SAVE_MESSAGE = 'The server could not be reached. Your entries stay on the form; save again once the connection is back.'

/**
 * The text of a failed save. A request that got no answer at all (the service is down) says so
 * plainly instead of the transport's own words; the server's refusals keep their message.
 */
export function saveFailureMessage(error: unknown, fallback: string): string {
  if (isApiError(error) && error.status === undefined) return UNREACHABLE_SAVE_MESSAGE
  return failureMessage(error, fallback)
}
