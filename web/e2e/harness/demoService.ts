// What the tests need to know of the demo service, in one place: its sign-in and its test controls
// (service/README.md describes them).

export const DEMO_EMAIL = process.env.MEROVA_DEMO_EMAIL ?? 'owner@merova.test'
export const DEMO_PASSWORD = process.env.MEROVA_DEMO_PASSWORD ?? 'Merova@123'
export const DEMO_CASHIER_EMAIL = process.env.MEROVA_DEMO_CASHIER_EMAIL ?? 'cashier@merova.test'

export interface Fault {
  /** Path prefix under /api, e.g. "auth/me"; every API path when left out. */
  path?: string
  status: 500 | 502 | 503 | 504 | 409 | 422
  /** Only requests of this method (any method when left out). */
  method?: string
  /** How many matching requests fail; "always" until cleared. */
  count?: number | 'always'
}

async function control(origin: string, method: string, path: string, body?: unknown): Promise<void> {
  const response = await fetch(`${origin}/__test__/${path}`, {
    method,
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  if (!response.ok) throw new Error(`test control ${method} ${path} answered ${response.status}: ${await response.text()}`)
}

export function injectFault(origin: string, fault: Fault): Promise<void> {
  return control(origin, 'POST', 'faults', fault)
}

/** The whole API, health included, answers `status`. */
export function takeApiDown(origin: string, status: 502 | 503 | 504): Promise<void> {
  return control(origin, 'POST', 'down', { mode: 'status', status })
}

/** Every API connection is dropped without an answer, as when the service is unreachable. */
export function dropConnections(origin: string): Promise<void> {
  return control(origin, 'POST', 'down', { mode: 'drop' })
}

export function bringApiUp(origin: string): Promise<void> {
  return control(origin, 'POST', 'up', {})
}

export function expireAccessTokens(origin: string): Promise<void> {
  return control(origin, 'POST', 'expire-tokens', {})
}

export async function clearFaults(origin: string): Promise<void> {
  await control(origin, 'DELETE', 'faults')
  await bringApiUp(origin)
}

/** An edit made on the server (a new `updated_at`), as another user's save would make it. */
export function editRecord(origin: string, resource: string, id: number, fields: Record<string, unknown>): Promise<void> {
  return control(origin, 'POST', 'records/update', { resource, id, fields })
}

/** A deletion on the server: soft keeps the row with `deleted_at`, hard leaves only the deletions feed entry. */
export function deleteRecord(origin: string, resource: string, id: number, hard: boolean): Promise<void> {
  return control(origin, 'POST', 'records/delete', { resource, id, hard })
}
