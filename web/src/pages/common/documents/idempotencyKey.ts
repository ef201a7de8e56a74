// The Idempotency-Key of a document write: made at the first attempt, kept while the same save is
// retried, dropped after success. After a failure a create drops it unless the server answered 409
// (the first attempt may still be in flight there); an update keeps it, since re-sending the same
// change is always safe.

import { isApiError } from '@shell/apiError'

export type WriteKind = 'create' | 'update'

export interface IdempotencyKeeper {
  /** The key of the current save, made now when there is none. */
  current(): string
  succeeded(): void
  failed(kind: WriteKind, status: number | undefined): void
  /** The key held, if any (for tests and diagnostics). */
  peek(): string | null
}

export function idempotencyKeeper(makeKey: () => string): IdempotencyKeeper {
  let key: string | null = null
  return {
    current() {
      key ??= makeKey()
      return key
    },
    succeeded() {
      key = null
    },
    failed(kind, status) {
      if (kind === 'create' && status !== 409) key = null
    },
    peek: () => key,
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
