import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { signIn } from './harness/appPage'
import { launchBrowser } from './harness/browser'
import type { BrowserSession } from './harness/browser'
import { SKIP_NO_SERVICE, serviceAvailable } from './harness/paths'

// The sales invoice form in an ordinary browser against the demo service.

// Loading 500 items and the options takes a moment on a shared machine.
const WAIT = { timeout: 15_000, interval: 100 }

interface Item {
  id: number
  name: string
  is_tax_inclusive: boolean
  tax_rate: number
  is_active: boolean
}

interface StoredInvoice {
  id: number
  invoice_number: string
  customer_id: number | null
  customer_name: string | null
  sales_value: number
  tax_amount: number
  fare: number
  round_off: number
  bill_amount: number
  discount_type: string | null
  discount_value: number | null
  items: Array<{ item_id: number; quantity: number; unit_price: number }>
}

/** A REST call made from the signed-in page, with its token and tenant. */
async function api<T>(page: Page, apiUrl: string, method: string, path: string, body?: unknown): Promise<{ status: number; data: T }> {
  return page.evaluate(
    async ({ apiUrl, method, path, body }) => {
      const user = JSON.parse(localStorage.getItem('auth_user') ?? '{}') as { tenant_id?: number }
      const response = await fetch(`${apiUrl}/${path}`, {
        method,
        headers: {
          Authorization: `Bearer ${localStorage.getItem('auth_token') ?? ''}`,
          'X-Tenant-ID': String(user.tenant_id ?? ''),
          'Content-Type': 'application/json',
          Accept: 'application/json',
        },
        body: body === undefined ? undefined : JSON.stringify(body),
      })
      const json = (await response.json()) as { data: unknown }
      return { status: response.status, data: json.data as never }
    },
    { apiUrl, method, path, body },
  )
}

/** "Rs 1,234.50" → 1234.5 */
const rupees = (text: string): number => Number(text.replace(/^-?Rs\s*/, '').replace(/,/g, ''))

async function shown(page: Page, testId: string): Promise<number> {
  return rupees((await page.getByTestId(testId).innerText()).trim())
}

if (!serviceAvailable()) console.warn(`[e2e] skipping the sales invoice form tests: ${SKIP_NO_SERVICE}`)

describe.skipIf(!serviceAvailable())('sales invoice form in a browser', { timeout: 90_000 }, () => {
  const origin = inject('serviceOrigin')
  const apiUrl = inject('apiUrl')
  let browser: BrowserSession
  let page: Page
  let warehouseId: number
  let customer: { id: number; name: string }
  let exclusive: Item
  let inclusive: Item
  let savedId = 0

  const setStock = (item: Item, current: number) =>
    api(page, apiUrl, 'PUT', `master/inventory/warehouse-items/warehouses/${warehouseId}/items/${item.id}`, { current_stock: current, threshold_qty: 0 })

  async function openNew(): Promise<void> {
    await page.goto(`${origin}/sales/invoices/create`)
    await page.getByTestId('invoice-form').waitFor()
    // Ready once the default payment method is in place.
    await expect.poll(() => page.getByTestId('invoice-payment-method').innerText(), WAIT).toContain('Cash')
  }

  async function chooseCustomer(text: string): Promise<void> {
    const input = page.locator('#inv-customer')
    await input.fill(text)
    await expect.poll(() => page.locator('.p-autocomplete-option').first().innerText(), WAIT).toBe(text)
    await input.press('Enter')
  }

  /** Item, quantity and Enter in Rate: the entry row as a keyboard user fills it. */
  async function addLine(item: Item, quantity: number): Promise<void> {
    const field = page.locator('#inv-item')
    await expect.poll(() => field.isEnabled(), WAIT).toBe(true)
    await field.focus()
    await page.keyboard.type(item.name)
    // The list answers the whole name: one option left.
    await expect.poll(() => page.locator('.p-autocomplete-option').allInnerTexts(), WAIT).toEqual([expect.stringContaining(item.name)])
    await page.keyboard.press('Enter')
    await expect.poll(() => page.locator('#inv-rate').inputValue(), WAIT).not.toBe('')
    await page.keyboard.press('Tab')
    await expect.poll(() => page.evaluate(() => document.activeElement?.id), WAIT).toBe('inv-qty')
    await page.keyboard.type(String(quantity))
    await page.keyboard.press('Tab') // unit
    await page.keyboard.press('Tab') // rate
    await expect.poll(() => page.evaluate(() => document.activeElement?.id), WAIT).toBe('inv-rate')
    await page.keyboard.press('Enter')
    await expect.poll(() => page.evaluate(() => document.activeElement?.id), WAIT).toBe('inv-item')
  }

  async function storedByNumber(number: string): Promise<StoredInvoice> {
    const list = await api<{ data: Array<{ id: number; invoice_number: string }> }>(page, apiUrl, 'GET', `sales/invoices?search=${encodeURIComponent(number)}`)
    const row = list.data.data.find((r) => r.invoice_number === number)
    if (!row) throw new Error(`invoice ${number} not listed`)
    return (await api<StoredInvoice>(page, apiUrl, 'GET', `sales/invoices/${row.id}`)).data
  }

  beforeAll(async () => {
    browser = await launchBrowser()
    page = await browser.context.newPage()
    await signIn(page, origin)
    // Other files on the shared service may allow negative stock; the stock guard needs it refused.
    await api(page, apiUrl, 'PUT', 'admin/settings/inventory', { allow_negative_stock: false })
    const options = (await api<{ customers: Array<{ id: number; name: string; state_code: string | null }>; warehouses: Array<{ id: number }> }>(
      page, apiUrl, 'GET', 'sales/invoices/options',
    )).data
    warehouseId = options.warehouses[0].id
    customer = options.customers.find((c) => c.state_code) ?? options.customers[0]
    const items = (await api<{ data: Item[] }>(page, apiUrl, 'GET', 'master/items?per_page=500')).data.data
    exclusive = items.find((i) => i.is_active && !i.is_tax_inclusive && i.tax_rate === 18)!
    inclusive = items.find((i) => i.is_active && i.is_tax_inclusive && i.tax_rate > 0)!
    await setStock(exclusive, 50)
    await setStock(inclusive, 50)
  })

  afterAll(async () => {
    await browser?.close()
  })

  it('a party invoice with an inclusive and an exclusive item, a percent discount and fare is stored with the form totals; it prints', async () => {
    await openNew()
    await chooseCustomer(customer.name)
    await addLine(exclusive, 3)
    await addLine(inclusive, 2)
    await expect.poll(() => page.getByTestId('invoice-lines').locator('tbody tr').count(), WAIT).toBe(2)
    // MRP, Rate and Gross Value sit on the right, headers included; the item name on the left.
    const alignment = await page.getByTestId('invoice-lines').evaluate((table) => {
      const cells = [...table.querySelectorAll('tbody tr:first-child td')]
      const heads = [...table.querySelectorAll('thead th .p-datatable-column-header-content')]
      return [1, 5, 7, 8].map((i) => [getComputedStyle(cells[i]).textAlign, getComputedStyle(heads[i]).justifyContent])
    })
    expect(alignment.map(([cell]) => cell)).toEqual(['start', 'right', 'right', 'right'])
    expect(alignment.slice(1).map(([, head]) => head)).toEqual(['flex-end', 'flex-end', 'flex-end'])
    await page.getByTestId('invoice-discount').fill('5')
    await page.getByTestId('invoice-fare').fill('40')

    const form = {
      subtotal: await shown(page, 'invoice-subtotal'),
      tax: await shown(page, 'invoice-tax'),
      net: await shown(page, 'invoice-net'),
      roundOff: Number(await page.getByTestId('invoice-round-off').inputValue()),
    }
    expect(Number.isInteger(form.net)).toBe(true)
    await page.getByTestId('invoice-save').click()
    const dialog = page.getByTestId('invoice-saved-dialog')
    await dialog.waitFor()
    const number = (await page.getByTestId('invoice-saved-number').innerText()).trim()

    const stored = await storedByNumber(number)
    savedId = stored.id
    expect(stored.customer_id).toBe(customer.id)
    expect([stored.sales_value, stored.tax_amount, stored.round_off, stored.bill_amount, stored.fare]).toEqual([form.subtotal, form.tax, form.roundOff, form.net, 40])
    expect([stored.discount_type, stored.discount_value]).toEqual(['percent', 5])
    expect(stored.items.map((l) => [l.item_id, l.quantity])).toEqual([[exclusive.id, 3], [inclusive.id, 2]])

    await page.getByTestId('invoice-print').click()
    const preview = page.getByTestId('print-preview')
    await preview.waitFor()
    const printed = () => page.frameLocator('iframe[title="Print preview"]').locator('body').innerText()
    expect(await printed()).toContain(number)
    expect(await printed()).toContain('Original for Recipient')

    // The other GST copies, chosen in the same dialog, print the same invoice marked as that copy.
    for (const copy of ['Duplicate for Transporter', 'Triplicate for Supplier']) {
      await preview.locator('button', { hasText: 'Close' }).click()
      await preview.waitFor({ state: 'detached' })
      await page.getByTestId('invoice-print-template').click()
      await page.locator('.p-select-overlay').getByRole('option', { name: copy, exact: true }).click()
      await page.locator('.p-select-overlay').waitFor({ state: 'detached' })
      await page.getByTestId('invoice-print').click()
      await preview.waitFor()
      await expect.poll(printed, WAIT).toContain(copy)
      const text = await printed()
      expect(text).toContain(number)
      expect(text).not.toContain('Original for Recipient')
    }
  })

  it('editing the invoice and changing a quantity updates the stored invoice', async () => {
    expect(savedId).toBeGreaterThan(0)
    await page.goto(`${origin}/sales/invoices/${savedId}/edit`)
    const qty = page.getByLabel('Quantity of line 1')
    await expect.poll(() => qty.inputValue(), WAIT).toBe('3')
    await qty.fill('4')
    await expect.poll(async () => shown(page, 'invoice-subtotal'), WAIT).not.toBe(0)
    const net = await shown(page, 'invoice-net')
    const tax = await shown(page, 'invoice-tax')
    await page.getByRole('button', { name: 'Update Invoice' }).click()
    await page.waitForURL((url) => url.pathname === '/sales/invoices')
    const stored = (await api<StoredInvoice>(page, apiUrl, 'GET', `sales/invoices/${savedId}`)).data
    expect(stored.items[0].quantity).toBe(4)
    expect([stored.bill_amount, stored.tax_amount]).toEqual([net, tax])

    // The list's detail drawer prints it too.
    await page.getByRole('row').filter({ hasText: stored.invoice_number }).first().click()
    await page.locator('.p-drawer').getByRole('button', { name: 'Print', exact: true }).click()
    await page.getByTestId('print-preview').waitFor()
    expect(await page.frameLocator('iframe[title="Print preview"]').locator('body').innerText()).toContain(stored.invoice_number)
  })

  it('a quantity above the stock is refused with the insufficient-stock message', async () => {
    await setStock(exclusive, 2)
    await openNew()
    await chooseCustomer(customer.name)
    await addLine(exclusive, 5)
    const guard = page.getByTestId('invoice-guard')
    await expect.poll(() => guard.innerText(), WAIT).toBe('Insufficient stock: available 2, requested 5. Enable "Allow negative stock" to oversell.')
    expect(await page.getByTestId('invoice-save').isDisabled()).toBe(true)
    await setStock(exclusive, 50)
  })

  it('two lines of one item above its stock block the invoice, yet the draft is saved with both lines', async () => {
    await setStock(exclusive, 10)
    try {
      await openNew()
      await chooseCustomer(customer.name)
      await addLine(exclusive, 6)
      await addLine(exclusive, 5)
      await expect.poll(() => page.getByTestId('invoice-guard').innerText(), WAIT).toBe('Insufficient stock: available 10, requested 11. Enable "Allow negative stock" to oversell.')
      expect(await page.getByTestId('invoice-save').isDisabled()).toBe(true)
      await page.getByRole('button', { name: 'Save as Draft' }).click()
      await page.waitForURL((url) => url.pathname === '/sales/invoices')
      const list = await api<{ data: Array<{ id: number; status: string }> }>(page, apiUrl, 'GET', 'sales/invoices?per_page=100')
      const draft = list.data.data.filter((d) => d.status === 'draft').sort((a, b) => b.id - a.id)[0]
      const stored = (await api<StoredInvoice>(page, apiUrl, 'GET', `sales/invoices/${draft.id}`)).data
      expect(stored.items.map((l) => [l.item_id, l.quantity])).toEqual([[exclusive.id, 6], [exclusive.id, 5]])
    } finally {
      await setStock(exclusive, 50)
    }
  })

  it('"Allow negative stock" is switched on in Settings and the stock guard lets the sale through', async () => {
    await setStock(exclusive, 2)
    try {
      await page.goto(`${origin}/settings/general?tab=inventory`)
      const allow = page.getByTestId('setting-allow_negative_stock')
      await allow.waitFor()
      expect(await allow.locator('input').isChecked()).toBe(false)
      await allow.click()
      await page.getByRole('button', { name: 'Save' }).click()
      await page.getByText('Settings saved.').waitFor()
      expect((await api<{ allow_negative_stock: boolean }>(page, apiUrl, 'GET', 'admin/settings/inventory')).data.allow_negative_stock).toBe(true)

      await openNew()
      await chooseCustomer(customer.name)
      await addLine(exclusive, 5)
      await expect.poll(() => page.getByTestId('invoice-save').isDisabled(), WAIT).toBe(false)
      expect(await page.getByTestId('invoice-guard').count()).toBe(0)
    } finally {
      await api(page, apiUrl, 'PUT', 'admin/settings/inventory', { allow_negative_stock: false })
      await setStock(exclusive, 50)
    }
  })

  it('a draft is saved without an invoice number, then finalized from its edit screen', async () => {
    await openNew()
    await chooseCustomer(customer.name)
    await addLine(exclusive, 1)
    const net = await shown(page, 'invoice-net')
    await page.getByRole('button', { name: 'Save as Draft' }).click()
    await page.waitForURL((url) => url.pathname === '/sales/invoices')
    const drafts = await api<{ data: Array<{ id: number; status: string; invoice_number: string | null; bill_amount: number }> }>(
      page, apiUrl, 'GET', 'sales/invoices?per_page=100',
    )
    const draft = drafts.data.data.filter((d) => d.status === 'draft').sort((a, b) => b.id - a.id)[0]
    expect([draft.invoice_number, draft.bill_amount]).toEqual([null, net])

    await page.goto(`${origin}/sales/invoices/${draft.id}/edit`)
    await expect.poll(() => page.getByLabel('Quantity of line 1').inputValue(), WAIT).toBe('1')
    await page.getByRole('button', { name: 'Finalize' }).click()
    await page.waitForURL((url) => url.pathname === '/sales/invoices')
    const final = (await api<StoredInvoice & { status: string }>(page, apiUrl, 'GET', `sales/invoices/${draft.id}`)).data
    expect(final.status).toBe('ACTIVE')
    expect(final.invoice_number).toMatch(/^INV\//)
    expect(final.bill_amount).toBe(net)
  })

  it('twenty lines typed by keyboard with no pause after Enter, half of them on a busy page, are stored exactly as typed', async () => {
    const all = (await api<{ data: Item[] }>(page, apiUrl, 'GET', 'master/items?per_page=500')).data.data.filter((i) => i.is_active)
    // Names that are the start of a longer name listed before them come first: Enter must take the one typed.
    const shadowed = all.filter((i) => all.some((o) => o.id !== i.id && o.name.startsWith(i.name)))
    const lines = [...new Map([...shadowed, ...all].map((i) => [i.id, i])).values()].slice(0, 20).map((item, n) => ({ item, quantity: (n % 9) + 2 + (n % 4 === 0 ? 10 : 0) }))
    for (const { item } of lines) await setStock(item, 100)
    await openNew()
    await chooseCustomer(customer.name)
    const field = page.locator('#inv-item')
    await expect.poll(() => field.isEnabled(), WAIT).toBe(true)
    await field.focus()
    for (const [n, { item, quantity }] of lines.entries()) {
      if (n % 2 === 1) {
        // The page stays busy for 300 ms once Enter has been taken, so Tab and the quantity queue up behind it.
        await page.evaluate(() => {
          const busyAfterEnter = (e: KeyboardEvent): void => {
            if (e.key !== 'Enter') return
            window.removeEventListener('keydown', busyAfterEnter, true)
            setTimeout(() => {
              const end = performance.now() + 300
              while (performance.now() < end);
            }, 0)
          }
          window.addEventListener('keydown', busyAfterEnter, true)
        })
      }
      await page.keyboard.type(item.name)
      // A quantity that went into the item field leaves no option to match: the line number says where.
      await expect.poll(() => page.locator('#inv-item').inputValue(), { ...WAIT, message: `item field of line ${n + 1}` }).toBe(item.name)
      await expect.poll(() => page.locator('.p-autocomplete-option span').first().innerText(), WAIT).toBe(item.name)
      await page.keyboard.press('Enter')
      await page.keyboard.press('Tab')
      await page.keyboard.type(String(quantity))
      await page.keyboard.press('Tab') // unit
      await page.keyboard.press('Tab') // rate
      await page.keyboard.press('Enter')
    }
    await expect.poll(() => page.getByTestId('invoice-lines').locator('tbody tr').count(), WAIT).toBe(20)
    await page.keyboard.press('Control+s')
    await page.getByTestId('invoice-saved-dialog').waitFor()
    const stored = await storedByNumber((await page.getByTestId('invoice-saved-number').innerText()).trim())
    expect(stored.items.map((l) => [l.item_id, l.quantity])).toEqual(lines.map((l) => [l.item.id, l.quantity]))
  }, 300_000)

  it('a walk-in invoice is entered, saved and printed without the mouse', async () => {
    await openNew()
    await page.locator('#inv-customer').focus()
    await page.keyboard.type('Walk')
    await page.locator('.p-autocomplete-option', { hasText: 'Walk-in' }).first().waitFor()
    await page.keyboard.press('Enter')
    await page.getByTestId('walk-in-dialog').waitFor()
    // The dialog focuses its first field again when its opening animation ends; type after that.
    await expect.poll(() => page.getByTestId('walk-in-dialog').evaluate((el) => el.className), WAIT).not.toMatch(/enter/)
    await expect.poll(() => page.evaluate(() => document.activeElement?.id), WAIT).toBe('walk-in-name')
    await page.keyboard.type('Asha Counter')
    await page.keyboard.press('Tab')
    await page.keyboard.type('9822000111')
    await page.keyboard.press('Enter')
    await expect.poll(() => page.evaluate(() => document.activeElement?.id), WAIT).toBe('inv-item')
    await addLine(inclusive, 1)
    const net = await shown(page, 'invoice-net')
    await page.keyboard.press('Control+s')
    await page.getByTestId('invoice-saved-dialog').waitFor()
    const number = (await page.getByTestId('invoice-saved-number').innerText()).trim()
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('data-testid')), WAIT).toBe('invoice-print')
    await page.keyboard.press('Enter')
    await page.getByTestId('print-preview').waitFor()

    const stored = await storedByNumber(number)
    expect([stored.customer_id, stored.customer_name, stored.bill_amount]).toEqual([null, 'Asha Counter', net])
  })

  it('a 300-line document asks for stock once, shows the lines in view, and a quantity typed in one line moves the totals', async () => {
    const all = (await api<{ data: Array<Item & { base_unit_id: number | null; tax_id: number | null }> }>(page, apiUrl, 'GET', 'master/items?per_page=500')).data.data.filter((i) => i.is_active)
    const lines = Array.from({ length: 300 }, (_, n) => {
      const item = all[n % all.length]
      return { item_id: item.id, unit_id: item.base_unit_id, quantity: 1, unit_price: 10, conversion_rate: 1, tax_id: item.tax_id }
    })
    const draft = await api<{ id: number }>(page, apiUrl, 'POST', 'sales/invoices/drafts', {
      customer_id: customer.id, warehouse_id: warehouseId, invoice_date: new Date().toISOString().slice(0, 10), items: lines,
    })
    expect(draft.status).toBe(201)
    const perItem: string[] = []
    const levels: string[] = []
    const count = (r: { url(): string }): void => {
      if (/warehouses\/\d+\/items\/\d+/.test(r.url())) perItem.push(r.url())
      if (r.url().includes('/stock-levels')) levels.push(r.url())
    }
    page.on('request', count)
    try {
      await page.goto(`${origin}/sales/invoices/create?copy_from=${draft.data.id}`)
      const table = page.getByTestId('invoice-lines')
      await expect.poll(() => table.getAttribute('data-lines'), WAIT).toBe('300')
      await page.waitForLoadState('networkidle')
      // The warehouse's item list and the stock of all 300 lines: one request each, none per line.
      expect(perItem).toEqual([])
      expect(levels.length).toBeLessThanOrEqual(2)
      expect(await table.locator('tbody tr').count()).toBeLessThan(100)
      const before = await shown(page, 'invoice-subtotal')
      await page.getByLabel('Quantity of line 1', { exact: true }).fill('3')
      await expect.poll(() => shown(page, 'invoice-subtotal'), WAIT).toBe(before + 20)
      await expect.poll(() => page.locator('[aria-label="Rate of line 1"]').inputValue(), WAIT).toBe('10')
    } finally {
      page.off('request', count)
    }
  }, 120_000)

  it('the totals show the taxable value and CGST + SGST or IGST adding up to the net; a zero-value invoice asks first', async () => {
    await openNew()
    await chooseCustomer(customer.name)
    await addLine(inclusive, 3)
    await page.getByTestId('invoice-fare').fill('12.5')
    const figure = (id: string) => page.getByTestId(id).count().then((n) => (n === 0 ? 0 : shown(page, id)))
    const net = await shown(page, 'invoice-net')
    const rows = [await figure('invoice-taxable'), await figure('invoice-cgst'), await figure('invoice-sgst'), await figure('invoice-igst'), 12.5,
      Number(await page.getByTestId('invoice-round-off').inputValue())]
    expect(rows.reduce((sum, v) => sum + Math.round(v * 100), 0)).toBe(Math.round(net * 100))
    // Same-state halves or the whole as IGST: the split is the tax shown.
    expect(Math.round((rows[1] + rows[2] + rows[3]) * 100)).toBe(Math.round((await shown(page, 'invoice-tax')) * 100))
    // With an inclusive item the taxable value is below the subtotal by the tax inside the prices.
    expect(rows[0]).toBeLessThan(await shown(page, 'invoice-subtotal'))

    // The same line at a rate of 0 and no fare: Rs 0.00, which is saved only once confirmed.
    await page.getByTestId('invoice-fare').fill('0')
    await page.getByLabel('Rate of line 1').fill('0')
    await expect.poll(() => shown(page, 'invoice-net'), WAIT).toBe(0)
    await page.getByTestId('invoice-save').click()
    const ask = page.getByTestId('invoice-zero-value')
    await ask.waitFor()
    await ask.getByRole('button', { name: 'Cancel' }).click()
    await expect.poll(() => ask.count(), WAIT).toBe(0)
    expect(await page.getByTestId('invoice-saved-dialog').count()).toBe(0)
    await page.getByTestId('invoice-save').click()
    await page.getByTestId('invoice-zero-value-save').click()
    await page.getByTestId('invoice-saved-dialog').waitFor()
    const stored = await storedByNumber((await page.getByTestId('invoice-saved-number').innerText()).trim())
    expect([stored.bill_amount, stored.items.length]).toEqual([0, 1])
    await page.keyboard.press('Escape')
  })
})
