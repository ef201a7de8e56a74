import { isDesktopHost } from '@shell/bridge'
import { isRecord } from '@shell/isRecord'
import { localSessionTenant } from '@shell/localSession'
import { offlineStore } from '@shell/offlineStore'
import type { PosClient } from '../posClient'
import { toOptions } from '../posOptions'
import type { PosOptions } from '../posTypes'

export const OPTIONS_RESOURCE = 'pos/options'
const OPTIONS_ROW = 1

/** Keeps the options in the local store for an offline start; never awaited, never reported. */
function cacheOptions(data: unknown): void {
  const tenant = localSessionTenant()
  if (tenant === null) return
  offlineStore.bulkUpsert(tenant, OPTIONS_RESOURCE, [{ id: OPTIONS_ROW, updatedAt: new Date().toISOString(), record: data }]).catch(() => {})
}

const SESSION_WAIT_MS = 15_000
const SESSION_POLL_MS = 200

/** Opened offline right after start-up, the page waits for the local store to be unlocked. */
async function sessionTenant(): Promise<number | null> {
  const until = Date.now() + SESSION_WAIT_MS
  while (localSessionTenant() === null && isDesktopHost() && Date.now() < until) {
    await new Promise((resolve) => setTimeout(resolve, SESSION_POLL_MS))
  }
  return localSessionTenant()
}

async function cachedOptions(): Promise<unknown> {
  const tenant = await sessionTenant()
  if (tenant === null) return null
  try {
    return await offlineStore.get(tenant, OPTIONS_RESOURCE, OPTIONS_ROW)
  } catch {
    return null
  }
}

/** The options from the server, else the copy kept in the local store; the server's failure stands without one. */
export async function loadPosOptions(client: Pick<PosClient, 'options'>): Promise<PosOptions> {
  try {
    const data = await client.options()
    cacheOptions(data)
    return toOptions(data)
  } catch (error) {
    const cached = await cachedOptions()
    if (isRecord(cached)) return toOptions(cached)
    throw error
  }
}
