import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import { launchBrowser } from './harness/browser'
import type { BrowserSession } from './harness/browser'
import { emitHostEvent, installDesktopBridge } from './harness/desktop'
import { serveStatic } from './harness/staticServer'

// The built page on a plain static server: what needs neither the demo service nor the bridge.
describe('shell without an API', () => {
  let site: Awaited<ReturnType<typeof serveStatic>>
  let browser: BrowserSession

  beforeAll(async () => {
    site = await serveStatic(inject('distDir'))
    browser = await launchBrowser()
  })
  afterAll(async () => {
    await browser?.close()
    await site?.close()
  })

  it('browser mode: the sign-in page loads and an unreachable API blocks it with "Connection lost"', async () => {
    const page = await browser.context.newPage()
    await page.goto(`${site.origin}/`)
    await page.waitForURL(/\/login\?redirect=/)
    expect(await page.title()).toContain('Merova ERP')
    if (!inject('serviceOrigin')) {
      await page.getByRole('alertdialog').getByText('Connection lost').waitFor()
      expect(await page.getByRole('button', { name: 'Try now' }).isVisible()).toBe(true)
    }
    await page.close()
  })

  it('desktop mode: an outage does not block, and the printer-settings menu event navigates', async () => {
    const desktop = await launchBrowser()
    try {
      await installDesktopBridge(desktop.context, null)
      const page = await desktop.context.newPage()
      await page.goto(`${site.origin}/login`)
      await page.getByRole('button', { name: 'Sign in' }).waitFor()
      expect(await page.evaluate(() => typeof window.__MEROVA__?.invoke)).toBe('function')
      await emitHostEvent(page, 'menu:printer-settings', null)
      await page.waitForURL(/\/settings\/printer$/)
      expect(await page.getByRole('alertdialog').count()).toBe(0)
    } finally {
      await desktop.close()
    }
  })
})
