// What the tests need to know of the demo service, in one place: its sign-in and its fault switches.
// Keep in step with service/README.md.

export const DEMO_EMAIL = process.env.MEROVA_DEMO_EMAIL ?? 'owner@demo.merova.test'
export const DEMO_PASSWORD = process.env.MEROVA_DEMO_PASSWORD ?? 'demo1234'

export interface Fault {
  /** Path under /api, e.g. "auth/me" or "health". */
  path: string
  status: number
  /** How many matching requests fail; unlimited when left out. */
  times?: number
}

async function control(origin: string, path: string, body: unknown): Promise<void> {
  const response = await fetch(`${origin}/__test__/${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  })
  if (!response.ok) throw new Error(`fault control ${path} answered ${response.status}: ${await response.text()}`)
}

export function injectFault(origin: string, fault: Fault): Promise<void> {
  return control(origin, 'faults', fault)
}

export function clearFaults(origin: string): Promise<void> {
  return control(origin, 'faults/clear', {})
}
