import { describe, expect, inject, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { signIn } from './harness/appPage'
import { DEMO_EMAIL, DEMO_PASSWORD } from './harness/demoService'
import { browserPageEachTest } from './harness/eachTest'

type Json = Record<string, any> // eslint-disable-line @typescript-eslint/no-explicit-any -- REST answers are read ad hoc

/** The demo service's REST API as the test itself uses it (checks and the sale). */
class Api {
  private token = ''
  private tenant = ''
  constructor(private readonly base: string) {}

  async login(): Promise<void> {
    const answer = await this.call('POST', 'login', { email: DEMO_EMAIL, password: DEMO_PASSWORD, device_name: 'e2e' })
    this.token = answer.data.token
    this.tenant = String(answer.data.user.tenant_id)
  }

  async call(method: string, path: string, body?: unknown): Promise<Json> {
    const headers: Record<string, string> = { Accept: 'application/json' }
    if (body !== undefined) headers['Content-Type'] = 'application/json'
    if (this.token) headers.Authorization = `Bearer ${this.token}`
    if (this.tenant) headers['X-Tenant-ID'] = this.tenant
    const res = await fetch(`${this.base}/${path}`, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) })
    const json = (await res.json()) as Json
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${JSON.stringify(json)}`)
    return json
  }
}

/** Opens a PrimeVue select and picks the option, typing into its filter when it has one. */
async function choose(page: Page, select: Locator, option: string | RegExp, filterText?: string): Promise<void> {
  await select.click()
  if (filterText) await page.locator('.p-select-overlay .p-select-filter').fill(filterText)
  await page.locator('.p-select-overlay').getByRole('option', { name: option }).first().click()
  await page.locator('.p-select-overlay').waitFor({ state: 'detached' })
}

/** Types into a PrimeVue number input and leaves it, so that the model takes the value. */
async function typeNumber(page: Page, selector: string, value: string): Promise<void> {
  const input = page.locator(selector)
  await input.click()
  await input.press('ControlOrMeta+a')
  await input.pressSequentially(value)
  await input.blur()
}

const rupees = (text: string): number => Number(text.replace(/[^0-9.-]/g, ''))

async function stockShown(page: Page, origin: string, itemName: string, warehouse: string): Promise<string> {
  await page.goto(`${origin}/inventory/stock`)
  await page.getByLabel('Search').fill(itemName)
  const row = page.locator('tr', { hasText: itemName }).filter({ hasText: warehouse })
  await row.waitFor()
  // Item, SKU, Warehouse, Stock, …
  return (await row.locator('td').nth(3).innerText()).trim()
}

describe('item master and purchase bill in the browser', () => {
  const origin = inject('serviceOrigin')
  const tab = browserPageEachTest()

  it('creates an item with a secondary unit and two prices, buys 10, sells 3 and shows 7 in stock', { timeout: 420_000 }, async () => {
    const { page } = tab
    const api = new Api(`${origin}/api`)
    await api.login()
    const options = (await api.call('GET', 'master/items/options')).data
    const unitLabel = (code: string): string => {
      const unit = options.units.find((u: Json) => u.short_name === code)
      return `${unit.name} (${unit.short_name})`
    }
    const [retail, wholesale] = options.price_categories
    const warehouse = options.warehouses[0]
    const vendor = options.vendors[0]
    const name = `E2E Gel Pen ${Date.now().toString(36)}`

    const consoleErrors: string[] = []
    page.on('console', (m) => {
      if (m.type() === 'error') consoleErrors.push(m.text())
    })
    page.on('pageerror', (e) => consoleErrors.push(String(e)))
    await signIn(page, origin)

    // The item: base unit PCS, a dozen of 12, purchase price 30, MRP 50 (which prices the default category), a wholesale price, 18 % GST, one warehouse.
    await page.goto(`${origin}/inventory/items`)
    await page.getByTestId('item-new').click()
    const drawer = page.getByTestId('item-form-drawer')
    await drawer.getByTestId('item-name').fill(name)
    await choose(page, drawer.getByTestId('item-unit-0'), unitLabel('PCS'))
    await drawer.getByTestId('item-add-unit').click()
    await choose(page, drawer.getByTestId('item-unit-1'), unitLabel('DOZ'))
    await typeNumber(page, '#item-unit-rate-1', '12')
    await drawer.getByTestId('item-tab-pricing').click()
    await typeNumber(page, '#item-purchase-price', '30')
    await typeNumber(page, '#item-mrp', '50')
    await expect.poll(() => drawer.getByTestId('item-tier-0').innerText(), { timeout: 10_000 }).toContain(retail.name)
    await choose(page, drawer.getByTestId('item-tier-category'), wholesale.name)
    await typeNumber(page, '#item-tier-price', '45')
    await drawer.getByTestId('item-tier-add').click()
    await choose(page, drawer.getByTestId('item-tax'), 'GST 18% (18%)')
    await drawer.getByTestId('item-warehouse-add').click()
    await expect.poll(() => drawer.getByTestId('item-warehouse-0').innerText(), { timeout: 10_000 }).toContain(warehouse.name)
    await drawer.getByTestId('item-save').click()
    await drawer.waitFor({ state: 'hidden' })
    // The saved item is in the list at once.
    await page.getByLabel('Search').fill(name)
    await page.locator('tr', { hasText: name }).waitFor()

    const item = (await api.call('GET', `master/items?search=${encodeURIComponent(name)}`)).data.data[0]
    expect(item.units.map((u: Json) => [u.conversion_rate, u.is_base])).toEqual([[1, true], [12, false]])
    expect(item.prices.map((p: Json) => [p.price_category_id, p.sale_price])).toEqual([[retail.id, 50], [wholesale.id, 45]])
    expect([item.secondary_unit_id, item.conversion_rate, item.display_unit_1_id]).toEqual([item.units[1].unit_id, 12, item.units[1].unit_id])

    // The bill: 10 pieces at the purchase price of 30, 18 % on top: 300 + 54 = 354.
    await page.goto(`${origin}/purchase/invoices/create`)
    const form = page.getByTestId('purchase-bill-form')
    await expect.poll(() => form.getByTestId('bill-save').isEnabled(), { timeout: 20_000 }).toBe(true).catch(async (error: unknown) => {
      throw new Error(`bill form not ready at ${page.url()}: ${consoleErrors.join(' | ')}\n${await page.locator('body').innerText()}`, { cause: error })
    })
    await choose(page, form.getByTestId('bill-vendor'), vendor.name, vendor.name)
    const itemSelect = form.getByTestId('bill-entry').locator('.p-select').first()
    await expect.poll(() => itemSelect.getAttribute('class'), { timeout: 10_000 }).not.toContain('p-disabled')
    await choose(page, itemSelect, new RegExp(`^${name}`), name)
    await typeNumber(page, '#bill-entry-qty', '10')
    await expect.poll(() => form.getByTestId('bill-entry-amount').innerText(), { timeout: 10_000 }).toContain('300.00')
    await form.getByTestId('bill-entry-add').click()
    await form.getByTestId('bill-line-0').waitFor()
    const shown = {
      subtotal: rupees(await form.getByTestId('bill-subtotal').innerText()),
      tax: rupees(await form.getByTestId('bill-tax').innerText()),
      net: rupees(await form.getByTestId('bill-net').innerText()),
    }
    expect(shown).toEqual({ subtotal: 300, tax: 54, net: 354 })
    await form.getByTestId('bill-save').click()
    const saved = page.getByTestId('bill-saved')
    await saved.waitFor()
    const number = (await saved.getByTestId('bill-saved-number').innerText()).trim()

    const bill = (await api.call('GET', `purchase/invoices?search=${encodeURIComponent(number)}`)).data.data.find((b: Json) => b.invoice_number === number)
    expect({ subtotal: bill.purchase_value, tax: bill.tax_amount, net: bill.bill_amount }).toEqual(shown)
    expect(bill.items.map((l: Json) => [l.item_id, l.quantity, l.unit_price, l.conversion_rate])).toEqual([[item.id, 10, 30, 1]])

    expect(await stockShown(page, origin, name, warehouse.name)).toBe('10')

    // Editing the bill loads the same lines and totals; saving it again leaves the stock as it was.
    await page.goto(`${origin}/purchase/invoices/${bill.id}/edit`)
    await expect.poll(() => form.getByTestId('bill-save').isEnabled(), { timeout: 20_000 }).toBe(true)
    await form.getByTestId('bill-line-0').waitFor()
    expect(rupees(await form.getByTestId('bill-net').innerText())).toBe(354)
    await form.getByTestId('bill-save').click()
    await page.waitForURL((url) => url.pathname === '/purchase/invoices')
    expect(await stockShown(page, origin, name, warehouse.name)).toBe('10')

    // The sale: 3 pieces to a walk-in on the sales invoice form, at the MRP of 50.
    await page.goto(`${origin}/sales/invoices/create`)
    const invoice = page.getByTestId('invoice-form')
    await expect.poll(() => invoice.getByTestId('invoice-save').isVisible(), { timeout: 20_000 }).toBe(true)
    await page.locator('#inv-customer').fill('Walk')
    await page.getByRole('option', { name: 'Walk-in', exact: true }).click()
    const walkIn = page.getByTestId('walk-in-dialog')
    if (await walkIn.isVisible()) await walkIn.getByRole('button', { name: 'Skip' }).click()
    await expect.poll(() => page.locator('#inv-item').isEnabled(), { timeout: 10_000 }).toBe(true)
    await page.locator('#inv-item').fill(name)
    await page.getByRole('option', { name: new RegExp(name) }).first().click()
    await page.locator('#inv-qty').fill('3')
    await expect.poll(() => invoice.getByTestId('invoice-entry-amount').innerText(), { timeout: 10_000 }).toContain('150')
    await invoice.getByTestId('invoice-add').click()
    await expect.poll(() => invoice.getByTestId('invoice-save').isEnabled(), { timeout: 10_000 }).toBe(true)
    await invoice.getByTestId('invoice-save').click()
    await page.getByTestId('invoice-saved-dialog').waitFor()
    const sold = (await page.getByTestId('invoice-saved-number').innerText()).trim()
    const sale = (await api.call('GET', `sales/invoices?search=${encodeURIComponent(sold)}`)).data.data.find((b: Json) => b.invoice_number === sold)
    expect(sale.items.map((l: Json) => [l.item_id, l.quantity, l.conversion_rate])).toEqual([[item.id, 3, 1]])
    expect(await stockShown(page, origin, name, warehouse.name)).toBe('7')
  })
})
