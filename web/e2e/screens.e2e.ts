import { afterEach, beforeEach, describe, expect, inject, it } from 'vitest'
import { mkdtempSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { firstDataRow, signIn, tryNowUntilClear } from './harness/appPage'
import { DEMO_CASHIER_EMAIL, clearFaults, injectFault } from './harness/demoService'
import { SKIP_NO_SERVICE, serviceAvailable, tmpRoot } from './harness/paths'
import { freeLoopbackPort } from './harness/ports'
import { startService } from './harness/service'
import type { RunningService } from './harness/service'
import { serveStatic } from './harness/staticServer'
import { retargetBuild } from './harness/webBuild'
import { browserPageEachTest } from './harness/eachTest'

// The generic business screens in browser mode, as a shop's staff meet them.

if (!serviceAvailable()) console.warn(`[e2e] skipping screen tests: ${SKIP_NO_SERVICE}`)

const table = (page: Page) => page.getByTestId('rows-table')
const firstCell = (page: Page) => firstDataRow(page).locator('td').first()

describe('a list after the service went away and came back', () => {
  // A service of this file's own, in a database file, so it can be stopped and started again; the
  // page comes from a static server that stays up meanwhile.
  let service: RunningService | null = null
  let site: { origin: string; close(): Promise<void> }
  const tab = browserPageEachTest()
  let dist = ''
  let dbDir = ''
  let port = 0

  const serviceArgs = () => ['--db', join(dbDir, 'demo.db')]

  beforeEach(async () => {
    port = await freeLoopbackPort()
    dist = mkdtempSync(join(tmpRoot, 'dist-screens-'))
    retargetBuild(inject('distDir'), new URL(inject('apiUrl')).origin, `http://127.0.0.1:${port}`, dist)
    dbDir = mkdtempSync(join(tmpRoot, 'service-db-'))
    service = await startService(port, dist, serviceArgs())
    site = await serveStatic(dist)
  })

  afterEach(async () => {
    await service?.stop()
    service = null
    await site?.close()
    if (dist) rmSync(dist, { recursive: true, force: true })
    if (dbDir) rmSync(dbDir, { recursive: true, force: true })
  })

  it('reloads the page the user asked for once the connection is back', { timeout: 180_000 }, async () => {
    const { page } = tab
    await signIn(page, site.origin)
    await page.goto(`${site.origin}/master/parties`)
    await firstCell(page).waitFor()
    const firstPage = await firstCell(page).innerText()

    await service!.stop()
    service = null
    await table(page).locator('.p-paginator-next').click()
    const overlay = page.getByRole('alertdialog')
    await overlay.getByText('Connection lost').waitFor()
    await page.getByTestId('load-error').waitFor({ state: 'attached' })

    service = await startService(port, dist, serviceArgs())
    await tryNowUntilClear(overlay)
    await page.getByTestId('load-error').waitFor({ state: 'detached' })
    await firstCell(page).waitFor()
    expect(await firstCell(page).innerText()).not.toBe(firstPage)
    expect(await table(page).locator('.p-paginator-page-selected').innerText()).toBe('2')
  })
})

describe('generic screens against the shared demo service', () => {
  const origin = inject('serviceOrigin')
  const tab = browserPageEachTest()

  beforeEach(async () => {
    await clearFaults(origin)
  })

  afterEach(async () => {
    if (serviceAvailable()) await clearFaults(origin)
  })

  it('the generic detail drawer names and formats; the generic editor saves and offers no computed or audit fields', async () => {
    const { page } = tab
    await signIn(page, origin)
    await page.goto(`${origin}/sales/invoices`)
    await firstCell(page).click()
    const drawer = page.locator('.detail-drawer')
    const detail = drawer.getByTestId('record-detail')
    await detail.waitFor()
    const detailText = await detail.innerText()
    expect(detailText).not.toMatch(/\bCustomer\s+\d+\b/)
    expect(detailText).toMatch(/Bill Amount\s+Rs [\d,]+\.\d\d/)
    // Sales invoices have their own form; sales orders still use the generic editor. The list opens on
    // this month; an earlier start shows the seeded orders whatever today's date.
    await page.goto(`${origin}/sales/orders`)
    await page.getByLabel('From date').fill('01/01/2000')
    await page.keyboard.press('Escape')
    await firstCell(page).click()
    await page.locator('.detail-drawer').getByRole('button', { name: 'Open' }).click()
    await page.waitForURL(/\/sales\/orders\/\d+\/edit$/)
    const form = page.locator('form.record__form')
    await form.getByLabel('Order Date').waitFor()
    const labels = await form.locator('label').allInnerTexts()
    for (const computed of ['Grand Total', 'Bill Amount', 'Status', 'Created By', 'Order No.', 'Warehouse']) expect(labels).not.toContain(computed)
    // The date reads and is typed day first; the service still gets YYYY-MM-DD.
    expect(await form.getByLabel('Order Date').inputValue()).toMatch(/^\d{2}\/\d{2}\/\d{4}$/)
    await form.getByLabel('Order Date').fill('15/04/2026')
    await page.keyboard.press('Escape')
    const saved = page.waitForRequest((r) => r.method() === 'PUT' && r.url().includes('/api/sales/orders/'))
    await form.getByRole('button', { name: 'Save' }).click()
    expect((await saved).postDataJSON().order_date).toBe('2026-04-15')
    await page.getByText('Your changes were saved.').waitFor()
  })

  it('lists count their rows, sort where the service can, and speak in words', async () => {
    const { page } = tab
    await signIn(page, origin)
    await page.goto(`${origin}/sales/invoices`)
    await firstCell(page).waitFor()
    expect(await page.getByTestId('rows-range').innerText()).toMatch(/^1–15 of \d{1,3}(,\d{2})*(,\d{3})?$/)
    const statuses = await table(page).locator('tbody tr td:nth-child(5)').allInnerTexts()
    expect(statuses).toContain('Active')
    expect(statuses).not.toContain('ACTIVE')
    const sorted = page.waitForRequest((r) => r.url().includes('/api/sales/invoices?') && r.url().includes('sort_by=amount') && r.url().includes('sort_order=asc'))
    await table(page).getByRole('columnheader', { name: 'Amount' }).click()
    await sorted
    await expect.poll(async () => {
      const amounts = (await table(page).locator('tbody tr td:nth-child(4)').allInnerTexts()).map((t) => Number(t.replace(/[^\d.]/g, '')))
      return amounts.length > 1 && amounts.every((a, i) => i === 0 || amounts[i - 1] <= a)
    }).toBe(true)

    await page.goto(`${origin}/master/parties`)
    await firstCell(page).waitFor()
    const balances = await table(page).locator('tbody tr td:nth-child(4)').allInnerTexts()
    expect(balances.every((b) => /^Rs [\d,]+\.\d\d( Dr| Cr)?$/.test(b))).toBe(true)
    expect(balances.some((b) => b.endsWith(' Dr'))).toBe(true)
    const name = `Counter Party ${Date.now()}`
    await page.getByRole('button', { name: 'New' }).click()
    await page.waitForURL(/\/master\/parties\/create$/)
    await page.getByLabel('Name').fill(name)
    await page.getByRole('button', { name: 'Create' }).click()
    // The party form's tab closes once the party is saved; no "New Party" tab is left behind.
    await page.waitForURL(/\/master\/parties$/)
    await expect.poll(() => page.getByTestId('workspace-tabs').getByRole('tab', { name: /New Party/ }).count()).toBe(0)
    await page.goto(`${origin}/master/parties`)
    await page.getByPlaceholder(/Search/).fill(name)
    await table(page).getByText(name).click()
    await page.locator('.detail-drawer').getByRole('button', { name: 'Open' }).click()
    await page.waitForURL(/\/master\/parties\/\d+\/edit$/)
    await expect.poll(() => page.getByLabel('Name').inputValue()).toBe(name)
  })

  it('report screens show the report\'s own rows and its totals row', async () => {
    const { page } = tab
    await signIn(page, origin)
    await page.goto(`${origin}/reports/sales-summary`)
    await firstCell(page).waitFor()
    const headers = await table(page).locator('thead th').allInnerTexts()
    expect(headers.map((h) => h.trim())).toEqual(['Date', 'Invoices', 'Taxable Value', 'Tax', 'Bill Amount'])
    await expect.poll(() => page.getByTestId('total-Date').innerText()).toBe('Total')
    expect(await page.getByTestId('total-Bill Amount').innerText()).toMatch(/^Rs [\d,]+\.\d\d$/)

    await page.goto(`${origin}/reports/party-ledger`)
    await page.getByText('Choose a party to see its ledger.').waitFor()
    await page.getByTestId('report-party').click()
    await page.getByRole('option').first().click()
    const balances = page.getByTestId('report-balances')
    await balances.waitFor()
    expect(await balances.innerText()).toMatch(/Opening balance: Rs [\d,]+\.\d\d( Dr| Cr)?\s+Closing balance: Rs [\d,]+\.\d\d( Dr| Cr)?/)
    await expect.poll(() => page.getByTestId('total-Debit').innerText()).toMatch(/^Rs [\d,]+\.\d\d$/)

    await page.goto(`${origin}/reports/stock-ledger`)
    await firstCell(page).waitFor()
    expect(await firstCell(page).innerText()).not.toMatch(/^\d+$/)
  })

  it('a list whose load was refused offers "Retry"', async () => {
    const { page } = tab
    await signIn(page, origin)
    await injectFault(origin, { path: 'master/warehouses', status: 422, count: 1 })
    await page.goto(`${origin}/master/warehouses`)
    const failure = page.getByTestId('load-error')
    await failure.waitFor()
    await failure.getByRole('button', { name: 'Retry' }).click()
    await failure.waitFor({ state: 'detached' })
    await firstCell(page).waitFor()
  })
})

describe('the home page by role', () => {
  const origin = inject('serviceOrigin')
  const tab = browserPageEachTest()

  it('a cashier lands on the screens they may open, the POS first, and never sees the totals', async () => {
    const { page } = tab
    const statsCalls: string[] = []
    page.on('request', (r) => {
      if (r.url().includes('/api/dashboard/')) statsCalls.push(r.url())
    })
    await signIn(page, origin, DEMO_CASHIER_EMAIL)
    await page.goto(`${origin}/`)
    const landing = page.getByTestId('staff-landing')
    await landing.waitFor()
    await expect.poll(() => landing.getByRole('link').first().innerText()).toContain('POS Terminal')
    expect(await page.getByText("Today's Sales").count()).toBe(0)
    expect(statsCalls).toEqual([])
    await landing.getByRole('link', { name: /Parties/ }).click()
    await page.waitForURL(/\/master\/parties$/)
  })

  it('a cashier is not offered "New" on credit notes, nor a form to fill in vain', async () => {
    const { page } = tab
    await signIn(page, origin, DEMO_CASHIER_EMAIL)
    const listed = page.waitForResponse((r) => r.url().includes('/api/sales/credit-notes?') && r.status() === 200)
    await page.goto(`${origin}/sales/credit-notes`)
    await listed
    await page.getByPlaceholder('Search').waitFor()
    expect(await page.getByRole('button', { name: 'New' }).count()).toBe(0)
    await page.goto(`${origin}/sales/credit-notes/create`)
    await page.getByTestId('record-denied').waitFor()
    expect(await page.getByRole('button', { name: 'Create' }).count()).toBe(0)
  })

  it('the owner still sees the totals', async () => {
    const { page } = tab
    await signIn(page, origin)
    await page.goto(`${origin}/`)
    await page.getByTestId('dashboard-stats').getByText("Today's Sales").waitFor()
    expect(await page.getByTestId('staff-landing').count()).toBe(0)
  })
})
