// Reads of the mirrored resources inside the desktop host: online first, the local store when the
// connection is down or the network fails, and every record fetched online written back.
import { isDesktopHost } from '@shell/bridge'
import { normalizeError } from '@shell/apiError'
import { preferCache, useConnectionStore } from '@shell/connection'
import { isRecord } from '@shell/isRecord'
import { offlineStore } from '@shell/offlineStore'
import { storedTenantId } from '@shell/tenant'
import type { ResourceReads } from '@shell/extensionPoints'
import { isRegistered, registryEntry, toUpsertRows } from './registry'
import type { Params } from './registry'
import { DEFAULT_PAGE, DEFAULT_PER_PAGE, cachedPage, defaultToQuery } from './queryMapping'
import type { CachedPage } from './queryMapping'

/** Writes fetched records into the store; never fails and never reports. */
export async function cacheRecords(resource: string, records: readonly unknown[]): Promise<void> {
  const tenant = storedTenantId()
  if (tenant === null) return
  const rows = toUpsertRows(resource, records)
  if (rows.length === 0) return
  try {
    await offlineStore.bulkUpsert(tenant, resource, rows)
  } catch {
    // A failed write-back only means the store keeps its older copy.
  }
}

/** Write-back of one fetched record, when it has a numeric id. */
export function writeBack(resource: string, record: unknown): void {
  if (isRecord(record) && typeof record.id === 'number') void cacheRecords(resource, [record])
}

/** A page of stored records shaped as the server's paginator; nothing without a registry entry or a tenant. */
export async function cachedList(resource: string, params: Params): Promise<CachedPage | undefined> {
  const entry = registryEntry(resource)
  const tenant = storedTenantId()
  if (!entry || tenant === null) return undefined
  const spec = (entry.toQuery ?? defaultToQuery)(params)
  const page = spec.page ?? DEFAULT_PAGE
  const perPage = spec.perPage ?? DEFAULT_PER_PAGE
  const answer = await offlineStore.query(tenant, resource, { ...spec, page, perPage })
  const rows = isRecord(answer) && Array.isArray(answer.data) ? answer.data : []
  const total = isRecord(answer) && typeof answer.total === 'number' ? answer.total : rows.length
  return cachedPage(rows, total, page, perPage)
}

/** The stored record, or nothing (no entry, no tenant, an id the store cannot hold, or no such row). */
export async function cachedGet(resource: string, id: number | string): Promise<unknown> {
  const tenant = storedTenantId()
  const key = typeof id === 'number' ? id : Number(id)
  if (!registryEntry(resource) || tenant === null || !Number.isInteger(key)) return undefined
  const record = await offlineStore.get(tenant, resource, key)
  return record ?? undefined
}

/** Read the store first: the browser reports no network, or the connection status is not "up". */
export function cacheFirst(): boolean {
  return preferCache() || useConnectionStore().status !== 'up'
}

/**
 * Any failed request falls back to the store (a server error as much as no answer), except a
 * cancelled one and the session and permission refusals (401, 403): the saved rows must not stand
 * in for the server's "you may not see this".
 */
export function fallsBackToStore(error: unknown, signal?: AbortSignal): boolean {
  if (signal?.aborted) return false
  const { status } = normalizeError(error)
  return status !== 401 && status !== 403
}

function applies(resource: string): boolean {
  return isDesktopHost() && isRegistered(resource)
}

export const cachedReads: ResourceReads = {
  async list(resource, params, fetch, signal) {
    if (!applies(resource)) return fetch()
    if (cacheFirst()) {
      const page = await cachedList(resource, params)
      if (page) return page
    }
    try {
      const answer = await fetch()
      if (isRecord(answer) && Array.isArray(answer.data)) void cacheRecords(resource, answer.data)
      return answer
    } catch (error) {
      if (!fallsBackToStore(error, signal)) throw error
      const page = await cachedList(resource, params)
      if (page) return page
      throw error
    }
  },
  async get(resource, id, fetch) {
    if (!applies(resource)) return fetch()
    if (cacheFirst()) {
      const stored = await cachedGet(resource, id)
      if (stored !== undefined) return stored
    }
    try {
      const record = await fetch()
      writeBack(resource, record)
      return record
    } catch (error) {
      if (!fallsBackToStore(error)) throw error
      const stored = await cachedGet(resource, id)
      if (stored !== undefined) return stored
      throw error
    }
  },
}
