import type { Page } from 'playwright-core'
import { storedItem } from './appPage'

/** A REST call to the demo service with the signed-in page's token and tenant; the answer's `data`. */
export async function apiAs<T = Record<string, unknown>>(page: Page, origin: string, method: string, path: string, body?: unknown): Promise<T> {
  const token = await storedItem(page, 'auth_token')
  const user = JSON.parse((await storedItem(page, 'auth_user')) ?? '{}') as { tenant_id: number }
  const response = await fetch(`${origin}/api/${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Accept: 'application/json', Authorization: `Bearer ${token}`, 'X-Tenant-ID': String(user.tenant_id) },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  return ((await response.json()) as { data: T }).data
}
