import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import { mkdtempSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import type { Locator, Page } from 'playwright-core'
import { signIn } from './harness/appPage'
import { launchBrowser } from './harness/browser'
import type { BrowserSession } from './harness/browser'
import { SKIP_NO_SERVICE, serviceAvailable, tmpRoot } from './harness/paths'
import { freeLoopbackPort } from './harness/ports'
import { apiAs } from './harness/serviceApi'
import { startService } from './harness/service'
import type { RunningService } from './harness/service'
import { retargetBuild } from './harness/webBuild'

// The sales invoice and purchase bill forms against a catalogue of 5,000 items, ten times what the
// forms load when they open: items beyond the loaded ones are found by typing, priced and taxed.

const CATALOGUE = 5000
const WAIT = { timeout: 20_000, interval: 100 }

interface Unit { unit_id: number; name: string; conversion_rate: number }
interface Item {
  id: number
  name: string
  sku: string
  tax_id: number
  tax_rate: number
  is_tax_inclusive: boolean
  purchase_price: number
  mrp: number
  default_sales_unit_id: number
  default_purchase_unit_id: number
  units: Unit[]
  prices: Array<{ price_category_id: number; sale_price: number }>
}
interface Party { id: number; name: string; is_customer: boolean; is_vendor: boolean; is_active: boolean; price_category_id: number; state_code: string | null }
interface Paged<T> { data: T[] }
interface StoredLine { item_id: number; quantity: number; unit_price: number; unit_id: number; conversion_rate: number; tax_id: number }
interface StoredDoc { invoice_number: string; items: StoredLine[]; tax_amount: number; bill_amount: number }

const cents = (x: number): number => Math.round(x * 100)
/** The tax inside an inclusive line or on top of another, by the line-tax rule. */
const lineTax = (amount: number, rate: number, inclusive: boolean): number => (inclusive ? amount - amount / (1 + rate / 100) : (amount * rate) / 100)
const escape = (s: string): string => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')

if (!serviceAvailable()) console.warn(`[e2e] skipping the 5,000-item form tests: ${SKIP_NO_SERVICE}`)

describe.skipIf(!serviceAvailable())(`document forms with ${CATALOGUE} items`, { timeout: 180_000 }, () => {
  let service: RunningService
  let dist: string
  let dbDir: string
  let browser: BrowserSession
  let page: Page
  let origin = ''
  const api = <T>(method: string, path: string, body?: unknown) => apiAs<T>(page, origin, method, path, body)

  beforeAll(async () => {
    const port = await freeLoopbackPort()
    origin = `http://127.0.0.1:${port}`
    dist = mkdtempSync(join(tmpRoot, 'dist-items-'))
    dbDir = mkdtempSync(join(tmpRoot, 'db-items-'))
    retargetBuild(inject('distDir'), new URL(inject('apiUrl')).origin, origin, dist)
    service = await startService(port, dist, ['--items', String(CATALOGUE), '--db', join(dbDir, 'demo.db')])
    browser = await launchBrowser()
    page = await browser.context.newPage()
    await signIn(page, origin)
  })

  afterAll(async () => {
    await browser?.close()
    await service?.stop()
    if (dist) rmSync(dist, { recursive: true, force: true })
    if (dbDir) rmSync(dbDir, { recursive: true, force: true })
  })

  /** The item at a position of the server's own list order (1-based), which is how the forms page through it. */
  async function itemAt(position: number): Promise<Item> {
    const row = (await api<Paged<Item>>('GET', `master/items?per_page=1&page=${position}`)).data[0]
    return api<Item>('GET', `master/items/${row.id}`)
  }

  /** The premise: the forms' first load of 500 does not hold the item. */
  async function notAmongFirst500(item: Item): Promise<void> {
    const first = (await api<Paged<Item>>('GET', 'master/items?per_page=500')).data
    expect(first).toHaveLength(500)
    expect(first.some((i) => i.id === item.id)).toBe(false)
  }

  /** Types into a PrimeVue number input and leaves it, so that the model takes the value. */
  async function typeNumber(selector: string, value: string): Promise<void> {
    const input = page.locator(selector)
    await input.click()
    await input.press('ControlOrMeta+a')
    await input.pressSequentially(value)
    await input.blur()
  }

  const focusedId = () => page.evaluate(() => document.activeElement?.id ?? '')
  const lineRow = (n: number): Locator => page.getByTestId('invoice-lines').locator('tbody tr').nth(n - 1)
  // Item Description, SKU, QTY, Unit, MRP, Disc on MRP, Rate, Gross Value, Tax after "#".
  const taxCell = (n: number) => lineRow(n).locator('td').nth(9)

  async function openInvoice(customer: string): Promise<void> {
    await page.goto(`${origin}/sales/invoices/create`)
    await expect.poll(() => page.getByTestId('invoice-payment-method').innerText(), WAIT).toContain('Cash')
    await page.locator('#inv-customer').fill(customer)
    await expect.poll(() => page.locator('.p-autocomplete-option').first().innerText(), WAIT).toBe(customer)
    await page.locator('#inv-customer').press('Enter')
    await expect.poll(() => page.locator('#inv-item').isEnabled(), WAIT).toBe(true)
  }

  async function saveInvoice(): Promise<StoredDoc> {
    await expect.poll(() => page.getByTestId('invoice-save').isEnabled(), WAIT).toBe(true)
    await page.getByTestId('invoice-save').click()
    await page.getByTestId('invoice-saved-dialog').waitFor()
    const number = (await page.getByTestId('invoice-saved-number').innerText()).trim()
    const row = (await api<Paged<{ id: number; invoice_number: string }>>('GET', `sales/invoices?search=${encodeURIComponent(number)}`)).data.find((r) => r.invoice_number === number)
    if (!row) throw new Error(`invoice ${number} not listed`)
    return api<StoredDoc>('GET', `sales/invoices/${row.id}`)
  }

  it('the 4,999th item is found by its typed name, priced by the customer\'s category and taxed on the sales invoice; a line changed to another far item takes its rate, tax and unit', async () => {
    const options = await api<{ price_categories: Array<{ id: number; name: string }> }>('GET', 'master/items/options')
    const wholesale = options.price_categories.find((c) => c.name === 'Wholesale')!
    const parties = (await api<Paged<Party>>('GET', 'master/parties?per_page=200')).data
    const customer = parties.find((p) => p.is_customer && p.is_active && !p.is_vendor && p.price_category_id === wholesale.id && p.state_code)!
    const far = await itemAt(4999)
    const other = await itemAt(4998)
    const near = await itemAt(1)
    await notAmongFirst500(far)
    await notAmongFirst500(other)
    // Both far items sell in their base unit (rate 1) at the wholesale price.
    const priceOf = (item: Item): number => item.prices.find((p) => p.price_category_id === wholesale.id)!.sale_price
    expect([far.default_sales_unit_id, other.default_sales_unit_id]).toEqual([far.units[0].unit_id, other.units[0].unit_id])

    await openInvoice(customer.name)

    // Line 1: two of the far item, typed by name and taken with Enter.
    await page.locator('#inv-item').focus()
    await page.keyboard.type(far.name)
    await expect.poll(() => page.locator('.p-autocomplete-option').first().innerText(), WAIT).toContain(far.name)
    await page.keyboard.press('Enter')
    await expect.poll(async () => Number(await page.locator('#inv-rate').inputValue()), WAIT).toBe(priceOf(far))
    await page.locator('#inv-qty').fill('2')
    await page.locator('#inv-rate').press('Enter')
    await expect.poll(focusedId, WAIT).toBe('inv-item')

    // Line 2: one of a loaded item, then changed to the other far item.
    await page.keyboard.type(near.name)
    await expect.poll(() => page.locator('.p-autocomplete-option').first().innerText(), WAIT).toContain(near.name)
    await page.keyboard.press('Enter')
    await expect.poll(() => page.locator('#inv-rate').inputValue(), WAIT).not.toBe('')
    await page.locator('#inv-rate').press('Enter')
    await expect.poll(() => page.getByTestId('invoice-lines').getAttribute('data-lines'), WAIT).toBe('2')
    const netBefore = await page.getByTestId('invoice-net').innerText()

    await lineRow(2).getByRole('button', { name: 'Change item of line 2' }).click()
    const dialog = page.getByTestId('invoice-line-item-dialog')
    await dialog.waitFor()
    await page.locator('#inv-line-item').pressSequentially(other.name)
    await expect.poll(() => page.locator('.p-autocomplete-option').first().innerText(), WAIT).toContain(other.name)
    await page.locator('#inv-line-item').press('Enter')
    await dialog.waitFor({ state: 'detached' })

    const expected = [
      { item: far, qty: 2 },
      { item: other, qty: 1 },
    ].map(({ item, qty }) => {
      const rate = priceOf(item)
      return { item, qty, rate, tax: lineTax(qty * rate, item.tax_rate, item.is_tax_inclusive) }
    })
    for (const [n, e] of expected.entries()) {
      await expect.poll(async () => Number(await lineRow(n + 1).getByLabel(`Rate of line ${n + 1}`).inputValue()), WAIT).toBe(e.rate)
      expect((await taxCell(n + 1).innerText()).trim()).toBe(`${e.item.tax_rate}% ${e.item.is_tax_inclusive ? 'Incl.' : 'Excl.'}`)
    }
    expect(await page.getByTestId('invoice-net').innerText()).not.toBe(netBefore)

    const stored = await saveInvoice()
    expect(stored.items.map((l) => [l.item_id, l.quantity, l.unit_price, l.unit_id, l.tax_id])).toEqual(
      expected.map((e) => [e.item.id, e.qty, e.rate, e.item.units[0].unit_id, e.item.tax_id]),
    )
    const tax = expected.reduce((sum, e) => sum + e.tax, 0)
    const exclusiveTax = expected.reduce((sum, e) => sum + (e.item.is_tax_inclusive ? 0 : e.tax), 0)
    const gross = expected.reduce((sum, e) => sum + e.qty * e.rate, 0) + exclusiveTax
    expect(cents(stored.tax_amount)).toBe(cents(tax))
    expect(stored.bill_amount).toBe(Math.round(gross))
  })

  it('the 4,999th item is found by its typed name on the purchase bill at its purchase price in its purchase unit; Enter in the rate goes on to the next line\'s item', async () => {
    const parties = (await api<Paged<Party>>('GET', 'master/parties?per_page=200')).data
    const vendor = parties.find((p) => p.is_vendor && p.is_active && p.state_code)!
    const far = await itemAt(4999)
    await notAmongFirst500(far)
    const unit = far.units.find((u) => u.unit_id === far.default_purchase_unit_id)!
    const rate = Math.round(far.purchase_price * unit.conversion_rate * 100) / 100

    await page.goto(`${origin}/purchase/invoices/create`)
    const form = page.getByTestId('purchase-bill-form')
    await expect.poll(() => form.getByTestId('bill-save').isEnabled(), WAIT).toBe(true)
    await form.getByTestId('bill-vendor').click()
    await page.locator('.p-select-overlay .p-select-filter').fill(vendor.name)
    await page.locator('.p-select-overlay').getByRole('option', { name: vendor.name, exact: true }).click()
    await page.locator('.p-select-overlay').waitFor({ state: 'detached' })

    const itemSelect = form.getByTestId('bill-entry').locator('.p-select').first()
    await expect.poll(() => itemSelect.getAttribute('class'), WAIT).not.toContain('p-disabled')
    await itemSelect.click()
    await page.locator('.p-select-overlay .p-select-filter').pressSequentially(far.name)
    await page.locator('.p-select-overlay').getByRole('option', { name: new RegExp(`^${escape(far.name)} \\(`) }).click()
    await page.locator('.p-select-overlay').waitFor({ state: 'detached' })
    await expect.poll(async () => Number((await page.locator('#bill-entry-rate').inputValue()).replace(/,/g, '')), WAIT).toBe(rate)
    await page.locator('#bill-entry-rate').press('Enter')
    await form.getByTestId('bill-line-0').waitFor()
    await expect.poll(focusedId, WAIT).toBe('bill-entry-item')
    expect((await form.getByTestId('bill-line-0').locator('td').nth(8).innerText()).trim()).toBe(`${far.tax_rate}% ${far.is_tax_inclusive ? 'Incl.' : 'Excl.'}`)

    await form.getByTestId('bill-save').click()
    await page.getByTestId('bill-saved').waitFor()
    const number = (await page.getByTestId('bill-saved-number').innerText()).trim()
    const row = (await api<Paged<{ id: number; invoice_number: string }>>('GET', `purchase/invoices?search=${encodeURIComponent(number)}`)).data.find((r) => r.invoice_number === number)!
    const bill = await api<StoredDoc>('GET', `purchase/invoices/${row.id}`)
    expect(bill.items.map((l) => [l.item_id, l.quantity, l.unit_price, l.unit_id, l.conversion_rate, l.tax_id])).toEqual([
      [far.id, 1, rate, unit.unit_id, unit.conversion_rate, far.tax_id],
    ])
    expect(cents(bill.tax_amount)).toBe(cents(lineTax(rate, far.tax_rate, far.is_tax_inclusive)))
  })

  it('a new item typed into the sales invoice is made in the item form and sold on the same invoice', async () => {
    const parties = (await api<Paged<Party>>('GET', 'master/parties?per_page=200')).data
    const customer = parties.find((p) => p.is_customer && p.is_active && !p.is_vendor && p.state_code)!
    const options = await api<{ units: Array<{ id: number; name: string; short_name: string }> }>('GET', 'master/items/options')
    const pcs = options.units.find((u) => u.short_name === 'PCS')!
    const warehouse = (await api<{ warehouses: Array<{ id: number; name: string }> }>('GET', 'sales/invoices/options')).warehouses[0]
    const name = `E2E Kesar Peda ${Date.now().toString(36)}`

    await openInvoice(customer.name)
    await page.locator('#inv-item').focus()
    await page.keyboard.type(name)
    const offer = `New item "${name}"…`
    await expect.poll(async () => (await page.locator('.p-autocomplete-option').allInnerTexts()).map((t) => t.trim()), WAIT).toEqual([offer])
    await page.keyboard.press('Enter')

    const drawer = page.getByTestId('item-form-drawer')
    await drawer.waitFor()
    expect(await drawer.getByTestId('item-name').inputValue()).toBe(name)
    await drawer.getByTestId('item-unit-0').click()
    await page.locator('.p-select-overlay').getByRole('option', { name: `${pcs.name} (${pcs.short_name})` }).click()
    await page.locator('.p-select-overlay').waitFor({ state: 'detached' })
    await drawer.getByTestId('item-tab-pricing').click()
    await typeNumber('#item-mrp', '240')
    await drawer.getByTestId('item-tax').click()
    await page.locator('.p-select-overlay').getByRole('option', { name: 'GST 5% (5%)' }).click()
    await page.locator('.p-select-overlay').waitFor({ state: 'detached' })
    // The invoice's warehouse came with the drawer at an opening stock of 0: it is entered again with 20.
    await expect.poll(() => drawer.getByTestId('item-warehouse-0').innerText(), WAIT).toContain('opening 0')
    await drawer.getByTestId('item-warehouse-0').getByRole('button', { name: 'Remove warehouse' }).click()
    await drawer.getByRole('combobox', { name: 'Warehouse' }).click()
    await page.locator('.p-select-overlay').getByRole('option', { name: warehouse.name, exact: true }).click()
    await page.locator('.p-select-overlay').waitFor({ state: 'detached' })
    await typeNumber('#item-opening-qty', '20')
    await drawer.getByTestId('item-warehouse-add').click()
    await expect.poll(() => drawer.getByTestId('item-warehouse-0').innerText(), WAIT).toContain('opening 20')
    await drawer.getByTestId('item-save').click()
    await drawer.waitFor({ state: 'hidden' })

    // The entry row holds the new item at its MRP, the focus on the quantity.
    await expect.poll(() => page.locator('#inv-item').inputValue(), WAIT).toBe(name)
    await expect.poll(async () => Number(await page.locator('#inv-rate').inputValue()), WAIT).toBe(240)
    await expect.poll(focusedId, WAIT).toBe('inv-qty')
    await page.locator('#inv-qty').fill('3')
    await page.locator('#inv-rate').press('Enter')
    await expect.poll(() => page.getByTestId('invoice-lines').getAttribute('data-lines'), WAIT).toBe('1')

    const created = (await api<Paged<Item>>('GET', `master/items?search=${encodeURIComponent(name)}`)).data
    expect(created.map((i) => i.name)).toEqual([name])
    const stored = await saveInvoice()
    // 3 × 240 = 720 with 5 % on top: 36.
    expect(stored.items.map((l) => [l.item_id, l.quantity, l.unit_price, l.unit_id, l.tax_id])).toEqual([[created[0].id, 3, 240, pcs.id, created[0].tax_id]])
    expect([stored.tax_amount, stored.bill_amount]).toEqual([36, 756])
  })
})
