import { describe, expect, inject, it } from 'vitest'
import type { Route } from 'playwright-core'
import { signIn } from './harness/appPage'
import { browserPageEachTest } from './harness/eachTest'
import { apiAs } from './harness/serviceApi'

// A kept-alive page's dialog belongs to its tab: a save that answers after the user moved on shows its
// dialog when the user comes back, not over the screen they moved to.

const WAIT = { timeout: 15_000, interval: 100 }

describe('dialogs of a background tab', { timeout: 90_000 }, () => {
  const origin = inject('serviceOrigin')
  const fixture = browserPageEachTest()

  it('an invoice saved while another screen is shown keeps its dialog on its own tab', async () => {
    const { page } = fixture
    await signIn(page, origin)
    await apiAs(page, origin, 'PUT', 'admin/settings/inventory', { allow_negative_stock: true })
    const items = await apiAs<{ data: Array<{ name: string; is_active: boolean }> }>(page, origin, 'GET', 'master/items?per_page=50')
    const item = items.data.find((i) => i.is_active)!
    const options = await apiAs<{ customers: Array<{ name: string }> }>(page, origin, 'GET', 'sales/invoices/options')
    const customer = options.customers[0].name

    await page.goto(`${origin}/sales/invoices/create`)
    await page.getByTestId('invoice-form').waitFor()
    await expect.poll(() => page.getByTestId('invoice-payment-method').innerText(), WAIT).toContain('Cash')
    await page.locator('#inv-customer').fill(customer)
    await expect.poll(() => page.locator('.p-autocomplete-option').first().innerText(), WAIT).toBe(customer)
    await page.locator('#inv-customer').press('Enter')
    await expect.poll(() => page.locator('#inv-item').isEnabled(), WAIT).toBe(true)
    await page.locator('#inv-item').click()
    await page.keyboard.type(item.name)
    await expect.poll(() => page.locator('.p-autocomplete-option').first().innerText(), WAIT).toContain(item.name)
    await page.keyboard.press('Enter')
    await expect.poll(() => page.locator('#inv-rate').inputValue(), WAIT).not.toBe('')
    await page.locator('#inv-rate').press('Enter')
    await expect.poll(() => page.getByTestId('invoice-lines').locator('tbody tr').count(), WAIT).toBe(1)

    // The save's answer is held until the user has gone to the dashboard.
    let release!: () => void
    const held = new Promise<void>((resolve) => (release = resolve))
    let posted!: () => void
    const sent = new Promise<void>((resolve) => (posted = resolve))
    await page.route(`${origin}/api/sales/invoices`, async (route: Route) => {
      if (route.request().method() !== 'POST') return route.continue()
      posted()
      await held
      await route.continue()
    })
    await page.getByTestId('invoice-save').click()
    await sent
    await page.getByRole('link', { name: 'Dashboard' }).first().click()
    await expect.poll(() => new URL(page.url()).pathname, WAIT).toBe('/')
    const answered = page.waitForResponse((r) => r.url() === `${origin}/api/sales/invoices` && r.request().method() === 'POST')
    release()
    expect((await answered).status()).toBe(201)
    // Let the page take the answer in, then look: the dashboard stays free.
    await page.waitForTimeout(1000)
    expect(await page.getByTestId('invoice-saved-dialog').isVisible()).toBe(false)

    await page.getByTestId('workspace-tabs').getByRole('tab', { name: /Invoice/ }).first().click()
    await page.getByTestId('invoice-saved-dialog').waitFor()
    expect(await page.getByTestId('invoice-saved-number').innerText()).toMatch(/\S/)
  })
})
