// Answers a screen needs before it can show anything (options, settings, short lists) are kept in
// the local store, one row per request, so that inside the desktop host the screen still opens when
// the service cannot be reached. The row holds the answer exactly as the server gave it; the caller
// checks it the same way it checks a fresh one.
import { isDesktopHost } from '@shell/bridge'
import { isRecord } from '@shell/isRecord'
import { localSessionTenant } from '@shell/localSession'
import { offlineStore } from '@shell/offlineStore'
import { fallsBackToStore } from './cachedReads'

/** Each kept answer is the one row of its own resource name. */
export const STORED_ANSWER_ROW = 1

const SESSION_WAIT_MS = 15_000
const SESSION_POLL_MS = 200

const KEEP_LATEST_MS = 1_000

/**
 * Keeps a copy for an offline start; never awaited, never reported, nothing without a session. The
 * copy is encoded for the store once the screen has painted what the answer was fetched for (a large
 * answer takes a noticeable moment to encode); a window that does not paint keeps it a second later.
 */
function keep(resource: string, answer: unknown): void {
  const tenant = localSessionTenant()
  if (tenant === null) return
  let kept = false
  const run = (): void => {
    if (kept) return
    kept = true
    offlineStore
      .bulkUpsert(tenant, resource, [{ id: STORED_ANSWER_ROW, updatedAt: new Date().toISOString(), record: answer }])
      .catch(() => undefined)
  }
  requestAnimationFrame(() => setTimeout(run, 0))
  setTimeout(run, KEEP_LATEST_MS)
}

/** A page opened offline right after start-up waits for the local store to be unlocked. */
async function sessionTenant(): Promise<number | null> {
  const until = Date.now() + SESSION_WAIT_MS
  while (localSessionTenant() === null && Date.now() < until) {
    await new Promise((resolve) => setTimeout(resolve, SESSION_POLL_MS))
  }
  return localSessionTenant()
}

async function storedCopy(resource: string): Promise<unknown> {
  const tenant = await sessionTenant()
  if (tenant === null) return null
  try {
    return await offlineStore.get(tenant, resource, STORED_ANSWER_ROW)
  } catch {
    return null
  }
}

/**
 * The server's answer, kept as the copy of `resource`; when the server cannot be reached, the kept
 * copy, and without one the server's failure stands. A refusal (401, 403, 422, ...) always stands.
 * In a browser this is the plain request.
 */
export async function storedAnswer(resource: string, fetch: () => Promise<unknown>): Promise<unknown> {
  if (!isDesktopHost()) return fetch()
  try {
    const answer = await fetch()
    keep(resource, answer)
    return answer
  } catch (error) {
    if (!fallsBackToStore(error)) throw error
    const copy = await storedCopy(resource)
    if (isRecord(copy) || Array.isArray(copy)) return copy
    throw error
  }
}
