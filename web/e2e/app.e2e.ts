import { readFileSync } from 'node:fs'
import { mkdtempSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import { afterEach, describe, expect, inject, it } from 'vitest'
import { chromium } from 'playwright-core'
import type { Page } from 'playwright-core'
import { menuEntries } from '@app/menu/menu'
import { businessRoutes } from '@app/routing/routeTable'
import { firstDataRow, signIn } from './harness/appPage'
import { CHROMIUM_ARGS } from './harness/browser'
import { DEMO_CASHIER_EMAIL, clearFaults, injectFault } from './harness/demoService'
import { CHROMIUM_PATH, SKIP_NO_SERVICE, serviceAvailable, tmpRoot } from './harness/paths'
import { serveStatic } from './harness/staticServer'
import { browserPageEachTest, desktopSessionEachTest } from './harness/eachTest'


if (!serviceAvailable()) console.warn(`[e2e] skipping application map tests that need the service: ${SKIP_NO_SERVICE}`)

/** Console errors and uncaught exceptions of a page. */
function watchErrors(page: Page): string[] {
  const errors: string[] = []
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text())
  })
  page.on('pageerror', (e) => errors.push(String(e)))
  return errors
}

function titleOf(path: string): string {
  const route = businessRoutes.find((r) => `/${r.path}` === path)
  if (!route) throw new Error(`no route for ${path}`)
  return route.title
}

describe('application map against the demo service', () => {
  const origin = inject('serviceOrigin')
  const tab = browserPageEachTest()

  it('an owner opens every menu entry and each page shows its title without console errors', { timeout: 240_000 }, async () => {
    const { page } = tab
    await signIn(page, origin)
    const errors = watchErrors(page)
    const nav = page.getByTestId('sidebar')
    const visited: string[] = []
    for (const entry of menuEntries) {
      if (entry.type === 'separator') continue
      const links = entry.type === 'item' ? [entry] : entry.children.filter((c) => !c.disabled && !c.desktopOnly)
      for (const link of links) {
        const anchor = nav.locator(`a[href="${link.path}"]`)
        // Full-page routes (document forms, Profit & Loss) fold the sidebar away.
        if ((await nav.getAttribute('class'))?.includes('sidebar--closed')) await page.getByTestId('sidebar-toggle').click()
        if (entry.type === 'group' && !(await anchor.isVisible())) {
          await nav.getByRole('button', { name: entry.label, exact: true }).click()
        }
        await anchor.click()
        await page.waitForURL((url) => url.pathname === link.path)
        await expect.poll(() => page.getByTestId('page-title').innerText()).toBe(titleOf(link.path))
        // Let the page's first load finish before moving on, so that its failures are seen here.
        await page.waitForFunction(() => !document.querySelector('.p-datatable-mask, .p-progressspinner'))
        visited.push(link.path)
        expect(errors, `after opening ${link.path}`).toEqual([])
      }
    }
    expect(visited).toContain('/tax/returns')
    expect(visited).not.toContain('/settings/shortcuts')
    // Each page opened a tab (the dashboard excepted); sales pages sit together.
    const tabs = await page.getByTestId('workspace-tabs').getByRole('tab').allInnerTexts()
    expect(tabs.length).toBe(visited.length - 1)
    expect(tabs.slice(0, 3)).toEqual(['Quotations', 'Orders', 'Invoices'])
  })

  it('a signed-out visit to a business route lands on /login with the full path in redirect', async () => {
    const { page } = tab
    await page.goto(`${origin}/sales/invoices?page=2`)
    await page.waitForURL(/\/login/)
    expect(new URL(page.url()).searchParams.get('redirect')).toBe('/sales/invoices?page=2')
  })

  it('a cashier without pos.view opening /pos/day-close lands on the home page', async () => {
    const { page } = tab
    // The demo cashier holds pos.view; its permissions are narrowed on the way back from the real service.
    await page.route('**/api/auth/me', async (route) => {
      const response = await route.fetch()
      const body = (await response.json()) as { data?: { user?: { permissions?: Record<string, boolean> } } }
      const permissions = body.data?.user?.permissions
      if (permissions) delete permissions['pos.view']
      await route.fulfill({ response, json: body })
    })
    await signIn(page, origin, DEMO_CASHIER_EMAIL)
    await page.goto(`${origin}/pos/day-close`)
    await page.getByTestId('page-title').filter({ hasText: 'Home' }).waitFor()
    expect(new URL(page.url()).pathname).toBe('/')
  })
})

describe('report export in the desktop host', () => {
  const origin = inject('serviceOrigin')
  const session = desktopSessionEachTest(origin)

  it('is saved through the host and its path shown', async () => {
    const { page, bridge } = session
    await page.goto(`${origin}/reports/sales-register`)
    await page.getByTestId('export-csv').click()
    const toast = page.getByText(/^Saved to /)
    await toast.waitFor()
    const saved = (await toast.innerText()).replace(/^Saved to /, '').trim()
    const call = bridge.log.find((c) => c.cmd === 'save_download')
    expect(call?.args.name).toBe('sales-register.csv')
    expect(readFileSync(saved, 'utf8')).toMatch(/^Date,Number,Party/)
  })
})

describe('a mirrored list in the desktop app', () => {
  const origin = inject('serviceOrigin')
  const session = desktopSessionEachTest(origin)
  afterEach(() => clearFaults(origin))

  it('shows the saved copy, and says so, when the server fails the list', async () => {
    const { page } = session
    await page.goto(`${origin}/master/parties`)
    const first = firstDataRow(page)
    await first.waitFor()
    const shown = await first.innerText()
    expect(await page.getByTestId('list-saved-copy').count()).toBe(0)

    await injectFault(origin, { path: 'master/parties', method: 'GET', status: 500, count: 'always' })
    await page.reload()
    await page.getByTestId('list-saved-copy').waitFor()
    expect(await page.getByTestId('list-saved-copy').innerText()).toContain('Showing the copy saved on this device')
    await expect.poll(() => firstDataRow(page).innerText()).toBe(shown)
    expect(await page.getByText('Server error').count()).toBe(0)
  })
})

describe('installable browser app', () => {
  it('is installable, and its service worker answers a navigation while the server is down', { timeout: 120_000 }, async () => {
    const site = await serveStatic(inject('distDir'))
    const userDataDir = mkdtempSync(join(tmpRoot, 'chromium-sw-'))
    // The shared launcher blocks service workers; this test needs them.
    const context = await chromium.launchPersistentContext(userDataDir, {
      executablePath: CHROMIUM_PATH,
      headless: true,
      args: CHROMIUM_ARGS,
      viewport: { width: 1280, height: 800 },
    })
    try {
      const page = await context.newPage()
      await page.goto(`${site.origin}/login`)
      await page.waitForFunction(() => navigator.serviceWorker?.controller !== null, undefined, { timeout: 60_000 })

      const manifest = (await (await page.request.get(`${site.origin}/manifest.webmanifest`)).json()) as Record<string, unknown>
      expect(manifest).toMatchObject({
        name: 'Merova ERP',
        short_name: 'Merova',
        start_url: '/',
        scope: '/',
        display: 'standalone',
        theme_color: '#f37022',
        background_color: '#0c0a09',
      })
      const cdp = await context.newCDPSession(page)
      const { installabilityErrors } = (await cdp.send('Page.getInstallabilityErrors')) as { installabilityErrors: unknown[] }
      expect(installabilityErrors).toEqual([])

      await site.close()
      const answer = await page.goto(`${site.origin}/sales/invoices`)
      expect(answer?.fromServiceWorker()).toBe(true)
      await page.waitForURL(/\/login/)
      expect(await page.title()).toContain('Merova ERP')
      // Paths under /api are never answered from the cache.
      await expect(page.goto(`${site.origin}/api/health`)).rejects.toThrow()
    } finally {
      await context.close()
      rmSync(userDataDir, { recursive: true, force: true })
      await site.close().catch(() => undefined)
    }
  })
})
