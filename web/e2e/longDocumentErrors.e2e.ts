import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { signIn } from './harness/appPage'
import { launchBrowser } from './harness/browser'
import type { BrowserSession } from './harness/browser'
import { SKIP_NO_SERVICE, serviceAvailable } from './harness/paths'
import { apiAs } from './harness/serviceApi'

// A long sales invoice or purchase bill renders only the lines in view. A save refused for a line far
// down the document has to bring that line into view and put the focus on its marked field.

const WAIT = { timeout: 20_000, interval: 100 }
const LINES = 120
const BAD_LINE = 100

interface Form {
  name: string
  /** Stores a document of `lines` and opens a new form copied from it. */
  open(page: Page, lines: unknown[]): Promise<void>
  table: string
  /** Puts a quantity into a rendered line's field, the way the form takes it. */
  setQuantity(field: Locator, value: string): Promise<void>
  save(page: Page): Promise<void>
  /** The line's quantity shows as marked. */
  marked(page: Page, line: number): Locator
}

if (!serviceAvailable()) console.warn(`[e2e] skipping the long-document error tests: ${SKIP_NO_SERVICE}`)

describe.skipIf(!serviceAvailable())('the first error of a long document', { timeout: 120_000 }, () => {
  const origin = inject('serviceOrigin')
  let browser: BrowserSession
  let page: Page
  let ids: { customer: number; vendor: number; warehouse: number; cash: number | null }
  let items: Array<{ id: number; base_unit_id: number | null; tax_id: number | null }>
  const api = <T>(method: string, path: string, body?: unknown) => apiAs<T>(page, origin, method, path, body)

  beforeAll(async () => {
    browser = await launchBrowser()
    page = await browser.context.newPage()
    await page.setViewportSize({ width: 1366, height: 768 })
    await signIn(page, origin)
    const sales = await api<{ customers: Array<{ id: number }>; warehouses: Array<{ id: number }> }>('GET', 'sales/invoices/options')
    const purchase = await api<{ suppliers: Array<{ id: number }> }>('GET', 'purchase/invoices/options')
    const methods = await api<Array<{ id: number; type: string; is_active?: boolean }> | { data: Array<{ id: number; type: string }> }>('GET', 'master/payment-methods?per_page=100')
    const cash = (Array.isArray(methods) ? methods : methods.data).find((m) => m.type !== 'credit') ?? null
    ids = { customer: sales.customers[0].id, vendor: purchase.suppliers[0].id, warehouse: sales.warehouses[0].id, cash: cash?.id ?? null }
    items = (await api<{ data: Array<{ id: number; is_active: boolean; base_unit_id: number | null; tax_id: number | null }> }>('GET', 'master/items?per_page=500')).data.filter((i) => i.is_active)
  })

  afterAll(async () => {
    await browser?.close()
  })

  const today = () => new Date().toISOString().slice(0, 10)

  const FORMS: Form[] = [
    {
      name: 'purchase bill',
      async open(p, lines) {
        const bill = await api<{ id: number }>('POST', 'purchase/invoices', { vendor_id: ids.vendor, warehouse_id: ids.warehouse, invoice_date: today(), payment_method_id: ids.cash, items: lines })
        await p.goto(`${origin}/purchase/invoices/create?copy_from=${bill.id}`)
      },
      table: 'bill-lines',
      // The bill takes a typed number when the field is left.
      async setQuantity(field, value) {
        await field.click()
        await field.press('ControlOrMeta+a')
        await field.pressSequentially(value)
        await field.blur()
      },
      save: (p) => p.getByTestId('bill-save').click(),
      marked: (p, line) => p.locator(`.bill-error[data-field="items.${line - 1}.quantity"]`),
    },
    {
      name: 'sales invoice',
      async open(p, lines) {
        const draft = await api<{ id: number }>('POST', 'sales/invoices/drafts', { customer_id: ids.customer, warehouse_id: ids.warehouse, invoice_date: today(), payment_method_id: ids.cash, items: lines })
        await p.goto(`${origin}/sales/invoices/create?copy_from=${draft.id}`)
      },
      table: 'invoice-lines',
      setQuantity: (field, value) => field.fill(value),
      // The draft save validates without the stock guard, which may refuse the invoice first.
      save: (p) => p.getByRole('button', { name: 'Save as Draft' }).click(),
      marked: (p, line) => p.locator(`[aria-label="Quantity of line ${line}"].p-invalid`),
    },
  ]

  it.each(FORMS)('$name: a quantity of 0 in a line scrolled out of view is brought into view and focused on save', async (form) => {
    const lines = Array.from({ length: LINES }, (_, n) => {
      const item = items[n % items.length]
      return { item_id: item.id, unit_id: item.base_unit_id, quantity: 1, unit_price: 10, conversion_rate: 1, tax_id: item.tax_id }
    })
    await form.open(page, lines)
    const table = page.getByTestId(form.table)
    await expect.poll(() => table.getAttribute('data-lines'), WAIT).toBe(String(LINES))
    const scroller = table.locator('.p-virtualscroller')
    const quantity = page.locator(`[aria-label="Quantity of line ${BAD_LINE}"]`)

    // Rows are 51 px as drawn: the line a few rows below the top of the box.
    await scroller.evaluate((el, line) => (el.scrollTop = (line - 4) * 51), BAD_LINE)
    await quantity.waitFor()
    await form.setQuantity(quantity, '0')
    // Back to the top: the line is no longer rendered at all.
    await scroller.evaluate((el) => (el.scrollTop = 0))
    await quantity.waitFor({ state: 'detached' })

    await form.save(page)
    await page.getByText('Please fix the highlighted errors').waitFor()
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label')), WAIT).toBe(`Quantity of line ${BAD_LINE}`)
    await form.marked(page, BAD_LINE).waitFor()
    // In view within the table's scrolling box, not merely rendered.
    const [box, field] = await Promise.all([scroller.boundingBox(), quantity.boundingBox()])
    expect(field!.y).toBeGreaterThanOrEqual(box!.y)
    expect(field!.y + field!.height).toBeLessThanOrEqual(box!.y + box!.height)
    expect(await table.getAttribute('data-lines')).toBe(String(LINES))
  })
})
