import type { Page } from 'playwright-core'
import { DEMO_EMAIL, DEMO_PASSWORD } from './demoService'

/** Signs in with the demo password as `email` (the owner unless told). */
export async function signIn(page: Page, origin: string, email: string = DEMO_EMAIL): Promise<void> {
  await page.goto(`${origin}/login`)
  await page.getByLabel('Email').fill(email)
  await page.locator('#login-password').fill(DEMO_PASSWORD)
  await page.getByRole('button', { name: 'Sign in' }).click()
  await Promise.race([
    page.getByTestId('signed-in-as').waitFor(),
    page
      .getByTestId('login-error')
      .waitFor()
      .then(async () => {
        throw new Error(`sign-in failed: ${await page.getByTestId('login-error').innerText()}`)
      }),
  ])
}

export function storedItem(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key)
}

/** Collects the console's "Logout failed" errors with their second argument. */
export function watchLogoutFailures(page: Page): unknown[] {
  const seen: unknown[] = []
  page.on('console', (message) => {
    if (message.type() !== 'error' || !message.text().startsWith('Logout failed')) return
    const detail = message.args()[1]
    void detail?.jsonValue().then((value: unknown) => seen.push(value))
  })
  return seen
}

export type ApiCall = (method: string, path: string, body?: unknown) => Promise<Record<string, unknown>>

/** REST calls as the user signed in on `page` (its token and tenant); answers `data`, throws on a failure status. */
export function signedInApi(page: Page, origin: string): ApiCall {
  return async (method, path, body) => {
    const token = await storedItem(page, 'auth_token')
    const user = JSON.parse((await storedItem(page, 'auth_user')) ?? '{}') as { tenant_id: number }
    const response = await fetch(`${origin}/api/${path}`, {
      method,
      headers: { 'Content-Type': 'application/json', Accept: 'application/json', Authorization: `Bearer ${token}`, 'X-Tenant-ID': String(user.tenant_id) },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    const answer = (await response.json()) as { data: Record<string, unknown>; message?: string }
    if (!response.ok) throw new Error(`${method} ${path} answered ${response.status}: ${answer.message ?? ''}`)
    return answer.data
  }
}
