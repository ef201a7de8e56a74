import type { AxiosResponse, ResponseType } from 'axios'
import { apiClient } from '@shell/apiClient'
import { shareInFlight } from '@shell/inFlight'
import { modules } from './endpointIndex'
import { cachedResource, cleanParams, payload } from './resourceClient'
import type { QueryParams, ResourceClient, Row } from './resourceClient'

type Modules = typeof modules
export type ModuleKey = keyof Modules
export type Endpoint<M extends ModuleKey = ModuleKey> = Modules[M]['endpoints'][number]
export type ResourceName<M extends ModuleKey = ModuleKey> = Modules[M]['resources'][number]

/** A raw answer, for callers that read the status or headers. */
export type ApiResponse<T = unknown> = AxiosResponse<T>

export interface CallOptions {
  /** Values for the `{id}` placeholders, in order. */
  ids?: ReadonlyArray<string | number>
  params?: QueryParams
  data?: unknown
  headers?: Record<string, string>
  responseType?: ResponseType
  signal?: AbortSignal
}

/** Fills `{id}` placeholders in order; a missing or empty value is a caller error, not a request. */
export function endpointPath(template: string, ids: ReadonlyArray<string | number> = []): string {
  let next = 0
  return template.replace(/\{id\}/g, () => {
    const value = ids[next++]
    if (value === undefined || String(value) === '') throw new Error(`Missing id for ${template}`)
    return encodeURIComponent(String(value))
  })
}

function splitEndpoint(endpoint: string): { method: string; template: string } {
  const space = endpoint.indexOf(' ')
  return { method: endpoint.slice(0, space).toLowerCase(), template: endpoint.slice(space + 1) }
}

/** A path the service answers with GET, as the endpoint index lists it. */
export type GetPath<E extends Endpoint = Endpoint> = E extends `GET ${infer P}` ? P : never

/** GET of a listed path, answering the payload under `data`. */
export function getPath<T = unknown>(path: GetPath, options: Omit<CallOptions, 'data'> = {}): Promise<T> {
  return callEndpoint<T>(`GET ${path}` as Endpoint, options)
}

/**
 * GET of a path built at run time (a report chosen in the query, an export file of a listed report),
 * for the callers that need the raw answer's status and headers.
 */
export function requestGetPath<T = unknown>(
  path: string,
  options: { params?: Record<string, unknown>; responseType?: ResponseType; signal?: AbortSignal } = {},
): Promise<AxiosResponse<T>> {
  return apiClient.get<T>(path, {
    params: options.params,
    responseType: options.responseType,
    signal: options.signal,
  })
}

/** The raw answer, for callers that need the status or headers (exports, files). */
export function requestEndpoint(endpoint: Endpoint, options: CallOptions = {}): Promise<AxiosResponse<unknown>> {
  const { method, template } = splitEndpoint(endpoint)
  return apiClient.request({
    method,
    url: endpointPath(template, options.ids),
    params: options.params ? cleanParams(options.params) : undefined,
    data: options.data,
    headers: options.headers,
    responseType: options.responseType,
    signal: options.signal,
  })
}

/** One listed endpoint, answering the payload under `data`. */
export async function callEndpoint<T = unknown>(endpoint: Endpoint, options: CallOptions = {}): Promise<T> {
  const send = async () => payload<T>((await requestEndpoint(endpoint, options)).data)
  // A plain read is shared with the same read already out; one its caller may cancel is not.
  if (!endpoint.startsWith('GET ') || options.signal || options.headers || options.responseType) return send()
  const key = `${endpointPath(splitEndpoint(endpoint).template, options.ids)}?${JSON.stringify(cleanParams(options.params))}`
  return shareInFlight(key, send)
}

const allResources = new Map<string, ResourceClient<Row>>()
for (const module of Object.values(modules)) {
  for (const name of module.resources as readonly string[]) allResources.set(name, cachedResource(name))
}

/** A registered resource of any module by name. */
export function resourceByName<T = Row>(name: ResourceName): ResourceClient<T> {
  const client = allResources.get(name)
  if (!client) throw new Error(`Unknown resource ${name}`)
  return client as unknown as ResourceClient<T>
}

export interface ModuleClient<M extends ModuleKey> {
  resource<T = Row>(name: ResourceName<M>): ResourceClient<T>
  call<T = unknown>(endpoint: Endpoint<M>, options?: CallOptions): Promise<T>
}

// The key only fixes the type: which resources and endpoints the module may name.
function moduleClient<M extends ModuleKey>(key: M): ModuleClient<M> {
  void key
  return {
    resource: <T = Row>(name: ResourceName<M>) => resourceByName<T>(name),
    call: <T = unknown>(endpoint: Endpoint<M>, options?: CallOptions) => callEndpoint<T>(endpoint, options),
  }
}

export const authApi = moduleClient('auth')
export const dashboardApi = moduleClient('dashboard')
export const posApi = moduleClient('pos')
export const salesApi = moduleClient('sales')
export const purchaseApi = moduleClient('purchase')
export const deliveriesApi = moduleClient('deliveries')
export const inventoryApi = moduleClient('inventory')
export const masterApi = moduleClient('master')
export const accountingApi = moduleClient('accounting')
export const taxApi = moduleClient('tax')
export const reportsApi = moduleClient('reports')
export const printingApi = moduleClient('printing')
export const communicationApi = moduleClient('communication')
export const adminApi = moduleClient('admin')
export const supportApi = moduleClient('support')
export const syncApi = moduleClient('sync')
