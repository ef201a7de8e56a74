import type { Locator, Page } from 'playwright-core'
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

/** The first row of data in a list, never its "Loading…" or "No records found." row. */
export function firstDataRow(page: Page): Locator {
  return page.getByTestId('rows-table').locator('tbody tr:not(.p-datatable-empty-message)').first()
}

/**
 * Clicks the blocking overlay's "Try now" once the service is back, and waits for the overlay to go.
 * Its own re-probe (every ten seconds, and the desktop session's) may clear it before the click lands;
 * that is the same successful probe, so the click is then dropped rather than waited on.
 */
export async function tryNowUntilClear(overlay: Locator): Promise<void> {
  const gone = overlay.waitFor({ state: 'detached' })
  const click = overlay
    .getByRole('button', { name: 'Try now' })
    .click({ timeout: 20_000 })
    .catch((error: unknown) => {
      // Only a click that lost the race to the overlay's own probe is forgiven.
      return overlay.count().then((n) => {
        if (n > 0) throw error
      })
    })
  await Promise.race([gone, click])
  await gone
}
