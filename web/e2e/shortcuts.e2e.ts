import { afterEach, describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { SHORTCUT_OVERRIDES_KEY } from '@shell/storageKeys'
import { signIn, storedItem } from './harness/appPage'
import { launchBrowser } from './harness/browser'
import type { BrowserSession } from './harness/browser'
import { SKIP_NO_BRIDGE, SKIP_NO_SERVICE, bridgeAvailable, serviceAvailable } from './harness/paths'
import { desktopSessionEachTest } from './harness/eachTest'

if (serviceAvailable() && !bridgeAvailable()) console.warn(`[e2e] skipping desktop keyboard shortcut tests: ${SKIP_NO_BRIDGE}`)

async function pathIs(page: Page, path: string): Promise<void> {
  await page.waitForURL((url) => url.pathname === path)
}

describe('keyboard shortcuts in the desktop host', () => {
  const origin = inject('serviceOrigin')
  const session = desktopSessionEachTest(origin)

  it('Ctrl+K opens the palette; Esc and a click outside close it; "inv" and Enter open a new sales invoice', async () => {
    const { page } = session
    const palette = page.getByTestId('command-palette')
    await page.keyboard.press('Control+KeyK')
    await palette.waitFor()
    await page.keyboard.press('Escape')
    await palette.waitFor({ state: 'detached' })
    await page.keyboard.press('F1')
    await palette.waitFor()
    await page.mouse.click(5, 795)
    await palette.waitFor({ state: 'detached' })

    await page.keyboard.press('Control+KeyK')
    const input = page.getByTestId('palette-input')
    await expect.poll(() => input.evaluate((el) => el === document.activeElement)).toBe(true)
    await page.keyboard.type('inv')
    await page.getByTestId('palette-entry-sales-invoice-new').waitFor()
    await page.keyboard.press('Enter')
    await pathIs(page, '/sales/invoices/create')
    // The dialog leaves with a transition.
    await expect.poll(() => page.getByTestId('command-palette').count()).toBe(0)
  })

  it('F1 and Ctrl+K open the palette on the full-screen POS page, and it does not come back unasked on the next screen', async () => {
    const { page } = session
    const palette = page.getByTestId('command-palette')
    await page.goto(`${origin}/pos`)
    await page.getByTestId('pos-card').first().waitFor()
    for (const key of ['F1', 'Control+KeyK']) {
      await page.keyboard.press(key)
      await palette.waitFor()
      await page.keyboard.press('Escape')
      await palette.waitFor({ state: 'detached' })
    }
    await page.getByRole('button', { name: 'Exit' }).click()
    await pathIs(page, '/')
    await page.getByTestId('palette-field').or(page.getByTestId('palette-button')).waitFor()
    expect(await palette.count()).toBe(0)
  })

  it('Alt+I bound to "Go to Items" on the settings page is saved to the account and comes back from the server', async () => {
    const { page } = session
    await page.goto(`${origin}/settings/shortcuts`)
    const row = page.getByTestId('shortcut-row-go-items')
    await row.getByRole('button', { name: 'Change' }).click()
    await page.getByTestId('shortcuts-capture').filter({ hasText: 'Press the new key combination for Go to Items… (Esc to cancel)' }).waitFor()
    await page.keyboard.press('Alt+KeyI')
    await expect.poll(() => row.getByTestId('shortcut-keys').innerText()).toBe('Alt+I')
    await page.getByTestId('shortcuts-save').click()
    await page.getByText('Shortcuts saved').waitFor()

    // Only the server knows the binding now.
    await page.evaluate((key) => localStorage.removeItem(key), SHORTCUT_OVERRIDES_KEY)
    await page.reload()
    await page.getByTestId('signed-in-as').waitFor()
    await expect.poll(() => storedItem(page, SHORTCUT_OVERRIDES_KEY)).toBe('{"go-items":"Alt+I"}')
    await page.keyboard.press('Alt+KeyI')
    await pathIs(page, '/inventory/items')

    // Leave the shared demo account as it was.
    await page.goto(`${origin}/settings/shortcuts`)
    await page.getByTestId('shortcuts-reset-all').click()
    await page.getByTestId('shortcuts-save').click()
    await page.getByText('Shortcuts saved').waitFor()
  })
})

describe('keyboard shortcuts in a browser', () => {
  const origin = inject('serviceOrigin')
  let browser: BrowserSession

  afterEach(async () => {
    await browser?.close()
  })

  it('are not installed: the settings page says so and Ctrl+K opens nothing', async (context) => {
    if (!serviceAvailable()) context.skip(SKIP_NO_SERVICE)
    browser = await launchBrowser()
    const page = await browser.context.newPage()
    await signIn(page, origin)
    await page.goto(`${origin}/settings/shortcuts`)
    await page
      .getByTestId('shortcuts-browser-line')
      .filter({ hasText: 'Keyboard shortcuts are available in the Merova ERP desktop app for Windows & Mac.' })
      .waitFor()
    expect(await page.getByTestId('shortcuts-save').count()).toBe(0)
    await page.keyboard.press('F2')
    await page.keyboard.press('Control+KeyK')
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)))
    expect(await page.getByTestId('command-palette').count()).toBe(0)
    expect(new URL(page.url()).pathname).toBe('/settings/shortcuts')
  })
})
