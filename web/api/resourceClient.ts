import type { AxiosRequestConfig } from 'axios'
import { apiClient } from '@shell/apiClient'
import { isRecord } from '@shell/isRecord'
import { currentResourceReads } from '@shell/extensionPoints'

export type Row = Record<string, unknown>

/** The service's paged list answer. */
export interface Paginator<T = Row> {
  data: T[]
  total: number
  per_page: number
  current_page: number
  last_page: number
  from: number | null
  to: number | null
  /** Set when the rows are the copy saved on this device (the desktop app's store), not the server's answer. */
  saved?: true
}

export type QueryParams = Record<string, string | number | boolean | null | undefined>

export interface ResourceClient<T = Row> {
  readonly resource: string
  list(params?: QueryParams, signal?: AbortSignal): Promise<Paginator<T>>
  get(id: number | string): Promise<T>
  create(body: Record<string, unknown>, idempotencyKey?: string): Promise<T>
  update(id: number | string, body: Record<string, unknown>, idempotencyKey?: string): Promise<T>
  remove(id: number | string): Promise<void>
}

/** The payload of an enveloped answer (`data`), or the body itself when it has no envelope. */
export function payload<T>(body: unknown): T {
  return (isRecord(body) && 'data' in body ? body.data : body) as T
}

/** Accepts a paginator, or a bare list (shaped as one page), so that every list screen reads one form. */
export function asPaginator<T = Row>(value: unknown): Paginator<T> {
  if (Array.isArray(value)) {
    const n = value.length
    return { data: value as T[], total: n, per_page: n, current_page: 1, last_page: 1, from: n ? 1 : null, to: n || null }
  }
  if (isRecord(value) && Array.isArray(value.data)) {
    const rows = value.data as T[]
    const num = (v: unknown, fallback: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback)
    return {
      data: rows,
      total: num(value.total, rows.length),
      per_page: num(value.per_page, rows.length),
      current_page: num(value.current_page, 1),
      last_page: num(value.last_page, 1),
      from: typeof value.from === 'number' ? value.from : null,
      to: typeof value.to === 'number' ? value.to : null,
      ...(value.saved === true ? { saved: true as const } : {}),
    }
  }
  return { data: [], total: 0, per_page: 0, current_page: 1, last_page: 1, from: null, to: null }
}

/** Leaves out empty filters so that the server sees only what the user chose. */
export function cleanParams(params: QueryParams = {}): Record<string, string | number | boolean> {
  const out: Record<string, string | number | boolean> = {}
  for (const [key, value] of Object.entries(params)) {
    if (value === null || value === undefined || value === '') continue
    out[key] = value
  }
  return out
}

async function send<T>(config: AxiosRequestConfig): Promise<T> {
  const response = await apiClient.request(config)
  return payload<T>(response.data)
}

/**
 * The one client every registered resource is read and written through. Reads go through the
 * resource-reads provider when one is wired (the local store inside the desktop host), else to the network.
 */
export function cachedResource<T = Row>(resource: string): ResourceClient<T> {
  const base = resource.replace(/^\/+|\/+$/g, '')
  return {
    resource: base,
    list: async (params, signal) => {
      const query = cleanParams(params)
      const fetch = () => send<unknown>({ method: 'get', url: base, params: query, signal })
      const reads = currentResourceReads()
      return asPaginator<T>(reads ? await reads.list(base, query, fetch, signal) : await fetch())
    },
    get: async (id) => {
      const fetch = () => send<T>({ method: 'get', url: `${base}/${encodeURIComponent(String(id))}` })
      const reads = currentResourceReads()
      return reads ? ((await reads.get(base, id, fetch)) as T) : fetch()
    },
    create: (body, idempotencyKey) =>
      send<T>({
        method: 'post',
        url: base,
        data: body,
        headers: idempotencyKey ? { 'Idempotency-Key': idempotencyKey } : undefined,
      }),
    update: (id, body, idempotencyKey) =>
      send<T>({
        method: 'put',
        url: `${base}/${encodeURIComponent(String(id))}`,
        data: body,
        headers: idempotencyKey ? { 'Idempotency-Key': idempotencyKey } : undefined,
      }),
    remove: async (id) => {
      await apiClient.delete(`${base}/${encodeURIComponent(String(id))}`)
    },
  }
}
