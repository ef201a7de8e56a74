import { describe, expect, inject, it } from 'vitest'
import { signIn } from './harness/appPage'
import { SKIP_NO_SERVICE, serviceAvailable } from './harness/paths'
import { browserPageEachTest } from './harness/eachTest'

// "?" in a browser: the keys of the screen in front, and those that work everywhere.

if (!serviceAvailable()) console.warn(`[e2e] skipping help tests: ${SKIP_NO_SERVICE}`)

describe('help lists the keyboard shortcuts of the screen in front', () => {
  const origin = inject('serviceOrigin')
  const tab = browserPageEachTest()

  it('the purchase bill\'s own key while it is in front, and not once another screen is', async () => {
    const { page } = tab
    await signIn(page, origin)
    await page.goto(`${origin}/sales/orders`)
    await page.getByTestId('rows-table').waitFor()
    await page.goto(`${origin}/purchase/invoices/create`)
    await page.getByTestId('bill-date').waitFor()
    await page.getByTestId('page-title').click()
    await page.keyboard.press('?')
    const help = page.getByTestId('help-drawer')
    await help.waitFor()
    await expect.poll(() => help.getByTestId('help-keys-screen').innerText()).toMatch(/Ctrl\+S\s+Save Bill/)
    expect(await help.getByTestId('help-keys-everywhere').innerText()).toMatch(/\?\s+This help/)
    await page.keyboard.press('Escape')
    await help.waitFor({ state: 'detached' })

    // Another tab in front: the bill, kept alive behind it, no longer lists its key.
    await page.getByTestId('workspace-tabs').getByRole('tab', { name: /^Orders\b/ }).click()
    await page.waitForURL((url) => url.pathname === '/sales/orders')
    await page.getByTestId('help-button').click()
    await help.waitFor()
    expect(await help.getByTestId('help-keys-screen').count()).toBe(0)
    expect(await help.getByTestId('help-keys-everywhere').innerText()).toMatch(/Next tab/)
  })
})
