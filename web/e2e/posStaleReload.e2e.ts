import { beforeEach, describe, expect, inject, it } from 'vitest'
import type { Page, Request } from 'playwright-core'
import { signIn, storedItem } from './harness/appPage'
import { DEMO_CASHIER_EMAIL, clearFaults, injectFault } from './harness/demoService'
import { browserPageEachTest } from './harness/eachTest'
import { openPos, payCashAndComplete, posOptions, stockedItems } from './harness/posPage'
import type { ApiCall } from './harness/posPage'
import { apiAs } from './harness/serviceApi'

// Browser mode: a duplicate-request answer to Complete Sale reloads the page; the sale in progress
// comes back and is booked once, under the key of the first attempt.

interface SeenCreate {
  key: string | undefined
  body: string | null
}

describe('POS sale through the forced reload (browser mode)', () => {
  const origin = inject('serviceOrigin')
  const fixture = browserPageEachTest()
  let page: Page
  const api: ApiCall = (method, path, body) => apiAs(page, origin, method, path, body)
  let creates: SeenCreate[]

  const quantities = () => page.getByTestId('pos-line-qty').evaluateAll((els) => els.map((e) => (e as HTMLInputElement).value))
  const posInvoiceCount = async () => Number((await api('GET', 'sales/pos-invoices?per_page=1')).total)

  beforeEach(async () => {
    await clearFaults(origin)
    page = fixture.page
    await signIn(page, origin, DEMO_CASHIER_EMAIL)
    creates = []
    page.on('request', (r: Request) => {
      if (r.method() === 'POST' && new URL(r.url()).pathname === '/api/sales/pos-invoices') creates.push({ key: r.headers()['idempotency-key'], body: r.postData() })
    })
  })

  it('a 409 on Complete Sale reloads the page with the cart, customer and fare kept; completing books one invoice under the first key', { timeout: 120_000 }, async () => {
    const [item] = stockedItems(await posOptions(api), 10)
    await openPos(page, origin)
    await page.getByTestId('pos-search').fill(item.sku)
    for (let i = 0; i < 2; i++) await page.getByRole('button', { name: `Add ${item.name}` }).click()
    await expect.poll(quantities).toEqual(['2'])
    const customerBox = page.getByTestId('pos-customer-input')
    await customerBox.fill('Reload Walkin Buyer')
    await customerBox.blur()
    await expect.poll(() => page.getByTestId('pos-customer-name').innerText()).toBe('Reload Walkin Buyer')
    const fare = page.getByTestId('pos-fare')
    await fare.fill('15')
    await fare.blur()
    const count = await posInvoiceCount()

    await injectFault(origin, { path: 'sales/pos-invoices', method: 'POST', status: 409, count: 1 })
    await page.getByTestId('pos-pay-now').click()
    await page.getByTestId('pos-pay-cash').locator('input').fill('100000')
    await page.getByTestId('pos-pay-cash').locator('input').blur()
    await page.getByTestId('pos-complete').click()
    await page.getByRole('alertdialog').getByText('App needs to reload').waitFor()
    // Mark this document; the automatic reload replaces it with one that has no mark.
    await page.evaluate(() => ((window as unknown as { beforeReload: boolean }).beforeReload = true))
    await page.waitForEvent('load', { timeout: 20_000 })
    await page.getByTestId('pos-card').first().waitFor()
    expect(await page.evaluate(() => (window as unknown as { beforeReload?: boolean }).beforeReload)).toBeUndefined()

    await page.getByText('The sale in progress was kept through the reload.').waitFor()
    await expect.poll(quantities).toEqual(['2'])
    expect(await page.getByTestId('pos-customer-name').innerText()).toBe('Reload Walkin Buyer')
    expect(await fare.inputValue()).toBe('15')
    expect(await posInvoiceCount()).toBe(count)

    const number = await payCashAndComplete(page)
    expect(await storedItem(page, 'pos_kept_sale')).toBeNull()
    expect(creates).toHaveLength(2)
    expect(creates[0].key).toMatch(/^[0-9a-f-]{36}$/)
    expect(creates[1].key).toBe(creates[0].key)
    expect(await posInvoiceCount()).toBe(count + 1)
    // The server holds the sale under that key: the same request again answers the same invoice.
    const token = await storedItem(page, 'auth_token')
    const user = JSON.parse((await storedItem(page, 'auth_user')) ?? '{}') as { tenant_id: number }
    const replay = await fetch(`${origin}/api/sales/pos-invoices`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Accept: 'application/json', Authorization: `Bearer ${token}`, 'X-Tenant-ID': String(user.tenant_id), 'Idempotency-Key': creates[0].key! },
      body: creates[1].body ?? '',
    })
    expect(((await replay.json()) as { data: { invoice_id: string } }).data.invoice_id).toBe(number)
    expect(await posInvoiceCount()).toBe(count + 1)
  })

  it('a reload in the middle of a sale brings the cart back; after completing, a reload starts empty', { timeout: 120_000 }, async () => {
    const [item] = stockedItems(await posOptions(api), 10)
    await openPos(page, origin)
    await page.getByTestId('pos-search').fill(item.sku)
    for (let i = 0; i < 3; i++) await page.getByRole('button', { name: `Add ${item.name}` }).click()
    await expect.poll(quantities).toEqual(['3'])
    const count = await posInvoiceCount()

    await page.reload()
    await page.getByText('The sale in progress was kept through the reload.').waitFor()
    await expect.poll(quantities).toEqual(['3'])
    await payCashAndComplete(page)
    expect(await posInvoiceCount()).toBe(count + 1)

    await page.reload()
    await page.getByTestId('pos-card').first().waitFor()
    expect(await quantities()).toEqual([])
    expect(await storedItem(page, 'pos_kept_sale')).toBeNull()
  })
})
