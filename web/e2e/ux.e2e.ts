import { afterEach, describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { signIn, tryNowUntilClear } from './harness/appPage'
import { DEMO_CASHIER_EMAIL, DEMO_PASSWORD, clearFaults, injectFault } from './harness/demoService'
import { SKIP_NO_SERVICE, serviceAvailable } from './harness/paths'
import { browserPageEachTest, desktopSessionEachTest } from './harness/eachTest'
import { businessRoutes } from '@app/routing/routeTable'
import { WORKSPACE_TABS_LIST_KEY } from '@shell/storageKeys'

const MULTI_EMAIL = 'multi@merova.test'
const CASHIER_EMAIL = DEMO_CASHIER_EMAIL

if (!serviceAvailable()) console.warn(`[e2e] skipping everyday-use tests: ${SKIP_NO_SERVICE}`)

async function fillCredentials(page: Page, origin: string, email: string): Promise<void> {
  await page.goto(`${origin}/login`)
  await page.getByLabel('Email').fill(email)
  await page.locator('#login-password').fill(DEMO_PASSWORD)
  await page.getByRole('button', { name: 'Sign in' }).click()
}

async function signOut(page: Page): Promise<void> {
  await page.getByTestId('signed-in-as').click()
  await page.getByTestId('sign-out').click()
  await page.waitForURL(/\/login/)
}

function tabTitles(page: Page): Promise<string[]> {
  return page.getByTestId('workspace-tabs').getByRole('tab').allInnerTexts()
}

/** Opens a group's entry from the collapsed sidebar's flyout. */
async function openFromFlyout(page: Page, group: string, entry: string, path: string): Promise<void> {
  await page.getByTestId('sidebar').getByRole('button', { name: group, exact: true }).click()
  await page.getByRole('menuitem', { name: entry, exact: true }).click()
  await page.waitForURL((url) => url.pathname === path)
}

function activeInside(page: Page, selector: string): Promise<boolean> {
  return page.evaluate((s) => document.querySelector(s)?.contains(document.activeElement) ?? false, selector)
}

describe('what a shop owner and staff meet every day', () => {
  const origin = inject('serviceOrigin')
  const tab = browserPageEachTest()

  it('sign-in page, the open business, the user menu and a forbidden list', { timeout: 180_000 }, async () => {
    const { page } = tab
    await page.goto(`${origin}/login`)
    await page.getByTestId('login-logo').waitFor()
    const email = await page.getByLabel('Email').boundingBox()
    const password = await page.locator('#login-password').boundingBox()
    expect(password?.width).toBe(email?.width)
    const signInColour = await page.getByRole('button', { name: 'Sign in' }).evaluate((b) => getComputedStyle(b).backgroundColor)
    expect(signInColour).toBe('rgb(243, 112, 34)')
    await page.getByRole('link', { name: 'Forgot password?' }).click()
    await page.waitForURL((url) => url.pathname === '/password/reset')
    await page.getByRole('heading', { name: 'Reset Password' }).waitFor()

    // The two-business user sees which business is open.
    await fillCredentials(page, origin, MULTI_EMAIL)
    await page.locator('.p-select').click()
    await page.getByRole('option', { name: 'Ganesh Mobile Accessories' }).click()
    await page.getByRole('button', { name: 'Continue' }).click()
    await page.getByTestId('signed-in-as').waitFor()
    expect(await page.getByTestId('business-name').innerText()).toContain('Ganesh Mobile Accessories')

    // The user menu leads to the profile, the sessions and out.
    for (const [item, path, query] of [
      ['user-menu-sessions', '/settings/profile', 'tab=sessions'],
      ['user-menu-profile', '/settings/profile', ''],
    ] as const) {
      await page.getByTestId('signed-in-as').click()
      await page.getByTestId(item).click()
      await page.waitForURL((url) => url.pathname === path && url.search.includes(query))
    }
    await signOut(page)

    // A cashier may not list purchase bills: the list says so and offers no "New".
    await fillCredentials(page, origin, CASHIER_EMAIL)
    await page.getByTestId('signed-in-as').waitFor()
    expect(await page.getByTestId('business-name').innerText()).toContain('Shree Ganesh Traders')
    await page.goto(`${origin}/purchase/invoices`)
    await page.getByText('You do not have permission to do this.').waitFor()
    expect(await page.getByRole('button', { name: 'New' }).count()).toBe(0)
  })

  it('the blocking overlay keeps focus while shown and gives it back after', async () => {
    const { page } = tab
    await signIn(page, origin)
    const link = page.getByTestId('sidebar').locator('a[href="/"]')
    await link.focus()
    await page.evaluate(() => window.dispatchEvent(new Event('offline')))
    const overlay = page.getByRole('alertdialog')
    await overlay.getByText("You're offline").waitFor()
    for (let i = 0; i < 4; i += 1) {
      await page.keyboard.press('Tab')
      expect(await activeInside(page, '[role="alertdialog"]'), `after Tab ${i + 1}`).toBe(true)
    }
    await page.keyboard.press('Shift+Tab')
    expect(await activeInside(page, '[role="alertdialog"]')).toBe(true)
    await tryNowUntilClear(overlay)
    expect(await link.evaluate((a) => a === document.activeElement)).toBe(true)
  })

  it('collapsed sidebar flyouts, tab titles, and the active tab kept in view', { timeout: 180_000 }, async () => {
    const { page } = tab
    await signIn(page, origin)
    // Up to 1024 pixels wide the sidebar shows icons only.
    await page.setViewportSize({ width: 1000, height: 760 })
    await expect.poll(() => page.getByTestId('sidebar').getAttribute('class')).toContain('sidebar--closed')

    await openFromFlyout(page, 'Reports', 'Sales Register', '/reports/sales-register')
    await openFromFlyout(page, 'Reports', 'Sales Summary', '/reports/sales-summary')
    await openFromFlyout(page, 'Administration', 'User Management', '/admin/user-management')
    await expect.poll(() => tabTitles(page)).toEqual(['Sales Register', 'Sales Summary', 'User Management'])

    // Two open edit screens are told apart by their document numbers.
    // Sales orders use the generic record screen (invoices have their own form).
    for (const [n, id] of [30, 29].entries()) {
      await page.goto(`${origin}/sales/orders/${id}/edit`)
      await page.getByTestId('workspace-tabs').getByRole('tab', { name: /^Edit Order \S+/ }).nth(n).waitFor()
    }
    const editTabs = (await tabTitles(page)).filter((t) => t.startsWith('Edit Order'))
    expect(editTabs).toHaveLength(2)
    expect(new Set(editTabs).size).toBe(2)

    // With many tabs open the active one and the tab actions stay in view.
    const many = businessRoutes
      .filter((r) => r.path !== '' && !r.path.includes(':') && !r.fullPage && !r.path.startsWith('inventory/'))
      .slice(0, 24)
      .map((r) => ({ path: `/${r.path}`, title: r.title, pinned: false }))
    await page.evaluate(([key, tabs]) => sessionStorage.setItem(key, JSON.stringify(tabs)), [WORKSPACE_TABS_LIST_KEY, many] as const)
    await page.goto(`${origin}/inventory/items`)
    const strip = page.getByTestId('workspace-tabs')
    const active = strip.locator('[aria-selected="true"]')
    await expect.poll(() => active.innerText()).toBe('Items')
    await expect
      .poll(async () => {
        const [s, a] = [await strip.boundingBox(), await active.boundingBox()]
        return s !== null && a !== null && a.x >= s.x - 1 && a.x + a.width <= s.x + s.width + 1
      })
      .toBe(true)
    const others = await page.getByTestId('close-other-tabs').boundingBox()
    expect(others !== null && others.x + others.width <= 1000).toBe(true)
    await page.getByTestId('close-other-tabs').click()
    await expect.poll(() => tabTitles(page)).toEqual(['Items'])
  })

  it('dashboard figures, report tables, dates and printing a report', { timeout: 180_000 }, async () => {
    const { page } = tab
    await signIn(page, origin)
    // On a narrow window each figure still reads on one line, "Rs" with its number.
    await page.setViewportSize({ width: 700, height: 760 })
    const figures = page.locator('.stat__value')
    await expect.poll(() => figures.allInnerTexts()).toContainEqual(expect.stringMatching(/^Rs /))
    const lines = await figures.evaluateAll((els) => els.map((e) => e.getClientRects().length))
    expect(lines.every((n) => n === 1), `lines per figure: ${lines.join(', ')}`).toBe(true)
    await page.setViewportSize({ width: 1280, height: 800 })

    await page.goto(`${origin}/reports/sales-register`)
    const table = page.getByTestId('rows-table')
    const amountHeader = table.locator('th', { hasText: 'Bill Amount' })
    await table.locator('tbody tr td').first().waitFor()
    expect(await amountHeader.locator('.p-datatable-column-header-content').evaluate((e) => getComputedStyle(e).justifyContent)).toBe('flex-end')
    const amountCell = table.locator('tbody tr').first().locator('td').nth(5)
    expect(await amountCell.innerText()).toMatch(/^Rs /)
    expect(await amountCell.evaluate((e) => getComputedStyle(e).textAlign)).toBe('right')

    // Dates are typed and shown day first, and sent as calendar days.
    const filtered = page.waitForRequest((r) => r.url().includes('/api/reports/sales-register?') && r.url().includes('date_from=2020-01-01'))
    await page.getByLabel('From date').fill('01/01/2020')
    await page.getByLabel('From date').press('Tab')
    await filtered
    expect(await page.getByLabel('From date').inputValue()).toBe('01/01/2020')

    // Print opens a popup with headed columns and formatted values; the app stays where it was.
    const [popup] = await Promise.all([page.waitForEvent('popup'), page.getByRole('button', { name: 'Print', exact: true }).click()])
    const sheet = popup.frameLocator('iframe')
    await sheet.locator('th').first().waitFor()
    expect(await sheet.locator('th').allInnerTexts()).toEqual(expect.arrayContaining(['Date', 'Number', 'Party', 'Bill Amount']))
    const firstRow = await sheet.locator('tbody tr').first().locator('td').allInnerTexts()
    expect(firstRow[0]).toMatch(/^\d{2}\/\d{2}\/\d{4}$/)
    expect(firstRow.some((c) => /^Rs \d/.test(c))).toBe(true)
    expect(await sheet.getByText('From 01/01/2020').count()).toBe(1)
    expect(new URL(page.url()).pathname).toBe('/reports/sales-register')
    await page.getByTestId('rows-table').waitFor()
  })
})

describe('report print in the desktop host', () => {
  const origin = inject('serviceOrigin')
  const session = desktopSessionEachTest(origin)
  afterEach(() => clearFaults(origin))

  it('shows the report\'s PDF in the app, with the filters on screen, and the app stays put', async () => {
    const { page, bridge } = session
    const pdfRequests: URL[] = []
    page.on('request', (r) => {
      if (r.url().includes('/export/pdf')) pdfRequests.push(new URL(r.url()))
    })
    await page.goto(`${origin}/reports/sales-register`)
    await page.getByTestId('rows-table').locator('tbody tr td').first().waitFor()
    await page.getByRole('button', { name: 'Print', exact: true }).click()
    const preview = page.getByTestId('print-preview')
    await preview.getByTitle('PDF preview').waitFor()
    await expect.poll(() => preview.locator('.p-dialog-title').innerText()).toBe('Sales Register')
    expect(pdfRequests.map((u) => u.pathname)).toEqual(['/api/reports/sales-register/export/pdf'])
    expect(pdfRequests[0].searchParams.get('date_from')).toMatch(/^\d{4}-\d{2}-01$/)
    expect(bridge.log.some((c) => c.cmd === 'open_preview_window')).toBe(false)
    expect(new URL(page.url()).pathname).toBe('/reports/sales-register')
  })

  it('opens the preview window on the report as shown when its PDF cannot be had', async () => {
    const { page, bridge } = session
    await injectFault(origin, { path: 'reports/sales-register/export/pdf', status: 500, count: 'always' })
    await page.goto(`${origin}/reports/sales-register`)
    await page.getByTestId('rows-table').locator('tbody tr td').first().waitFor()
    await page.getByRole('button', { name: 'Print', exact: true }).click()
    await expect.poll(() => bridge.log.find((c) => c.cmd === 'open_preview_window')?.args.path).toMatch(/^\/reports\/print-preview\?report=sales-register/)
    expect(await page.getByTestId('print-preview').count()).toBe(0)
    expect(new URL(page.url()).pathname).toBe('/reports/sales-register')
  })
})
