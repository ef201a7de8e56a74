import { describe, expect, inject, it } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { signIn } from './harness/appPage'
import { DEMO_EMAIL, DEMO_PASSWORD } from './harness/demoService'
import { browserPageEachTest } from './harness/eachTest'

type Json = Record<string, any> // eslint-disable-line @typescript-eslint/no-explicit-any -- REST answers are read ad hoc

async function apiAs(base: string): Promise<(method: string, path: string) => Promise<Json>> {
  const login = (await (await fetch(`${base}/login`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ email: DEMO_EMAIL, password: DEMO_PASSWORD, device_name: 'e2e' }),
  })).json()) as Json
  const headers = { Accept: 'application/json', Authorization: `Bearer ${login.data.token}`, 'X-Tenant-ID': String(login.data.user.tenant_id) }
  return async (method, path) => {
    const res = await fetch(`${base}/${path}`, { method, headers })
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status}`)
    return ((await res.json()) as Json).data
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
async function typeNumber(input: Locator, value: string): Promise<void> {
  await input.click()
  await input.press('ControlOrMeta+a')
  await input.pressSequentially(value)
  await input.blur()
}

/** The ledger rows of a party as shown: type, number and running balance. */
async function ledgerShown(page: Page, origin: string, party: string): Promise<{ opening: string; closing: string; rows: string[][] }> {
  await page.goto(`${origin}/reports/party-ledger`)
  await choose(page, page.getByTestId('report-party'), party, party)
  const balances = page.getByTestId('report-balances')
  await balances.waitFor()
  const [opening, closing] = (await balances.locator('strong').allInnerTexts()).map((t) => t.trim())
  const rows = await page.locator('tbody tr').evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => (td.textContent ?? '').trim())))
  // Date, Type, Number, Debit, Credit, Balance: the date is today's and not compared.
  return { opening, closing, rows: rows.map((r) => [r[1], r[2], r[5]]) }
}

describe('parties, payments and ledgers in the browser', () => {
  const origin = inject('serviceOrigin')
  const tab = browserPageEachTest()

  it('makes a GST supplier, buys from and pays them in part, sells to a new customer and receives, and reads both ledgers', { timeout: 420_000 }, async () => {
    const { page } = tab
    const api = await apiAs(`${origin}/api`)
    const items = (await api('GET', 'master/items?per_page=300')).data as Json[]
    // An item without tax keeps the figures round: 4 at 250 on the bill, 2 at 500 on the invoice.
    const item = items.find((i) => i.tax_rate === 0 && i.is_active !== false)!
    const run = Date.now().toString(36)
    const supplierName = `E2E Sahyadri Agro ${run}`
    const customerName = `E2E Kiran Stores ${run}`
    await signIn(page, origin)

    // The supplier, made in Parties: a wrong check character is refused, the right GSTIN fills the state and the PAN.
    await page.goto(`${origin}/master/parties`)
    await page.getByRole('button', { name: 'New', exact: true }).click()
    const form = page.getByTestId('party-form-page')
    await form.getByTestId('party-name').fill(supplierName)
    await form.getByTestId('party-type').getByText('Supplier', { exact: true }).click()
    await form.getByTestId('party-gstin').fill('27AAPFU0939F1ZX')
    await form.getByTestId('party-save').click()
    await form.locator('[data-field="gstin"]').getByText('GSTIN check character does not match').waitFor()
    await form.getByTestId('party-gstin').fill('27aapfu0939f1zv')
    await expect.poll(() => form.getByTestId('party-state').innerText()).toContain('27 - Maharashtra')
    expect(await form.getByTestId('party-pan').inputValue()).toBe('AAPFU0939F')
    await typeNumber(form.locator('#party-opening'), '500')
    expect(await form.getByTestId('party-opening-side').locator('[aria-pressed="true"]').innerText()).toBe('Cr')
    await form.getByTestId('party-save').click()
    await page.waitForURL((url) => url.pathname === '/master/parties')
    const supplier = ((await api('GET', `master/parties?search=${encodeURIComponent(supplierName)}`)).data as Json[])[0]
    expect([supplier.gstin, supplier.state_code, supplier.pan, supplier.is_vendor, supplier.opening_balance, supplier.opening_balance_type]).toEqual(['27AAPFU0939F1ZV', '27', 'AAPFU0939F', true, 500, 'Cr'])

    // The bill: the new supplier is in the list; 4 at 250 = Rs 1,000.00, nothing paid with it.
    await page.goto(`${origin}/purchase/invoices/create`)
    const bill = page.getByTestId('purchase-bill-form')
    await expect.poll(() => bill.getByTestId('bill-save').isEnabled(), { timeout: 20_000 }).toBe(true)
    await choose(page, bill.getByTestId('bill-vendor'), supplierName, supplierName)
    const itemSelect = bill.getByTestId('bill-entry').locator('.p-select').first()
    await expect.poll(() => itemSelect.getAttribute('class'), { timeout: 10_000 }).not.toContain('p-disabled')
    await choose(page, itemSelect, new RegExp(`^${item.name}`), item.name)
    await typeNumber(page.locator('#bill-entry-qty'), '4')
    await typeNumber(page.locator('#bill-entry-rate'), '250')
    await expect.poll(() => bill.getByTestId('bill-entry-amount').innerText()).toContain('Rs 1,000.00')
    await bill.getByTestId('bill-entry-add').click()
    await bill.getByTestId('bill-save').click()
    await page.getByTestId('bill-saved').waitFor()
    const billNumber = (await page.getByTestId('bill-saved-number').innerText()).trim()

    // Pay Rs 600.00 of it: oldest first puts it all on the one open bill.
    await page.goto(`${origin}/purchase/bill-payments/create`)
    const pay = page.getByTestId('payment-form')
    await choose(page, pay.getByTestId('pay-party'), supplierName, supplierName)
    await pay.locator('tr', { hasText: billNumber }).getByText('Rs 1,000.00').waitFor()
    await pay.getByTestId('pay-mode').getByText('Bank', { exact: true }).click()
    await typeNumber(page.locator('#pay-amount'), '600')
    await expect.poll(() => pay.getByTestId(`pay-share-${billNumber}`).locator('input').inputValue()).toBe('600.00')
    expect(await pay.getByTestId('pay-sums').innerText()).toMatch(/Allocated: Rs 600\.00\s+On account: Rs 0\.00/)
    // A share above the bill is refused on the form.
    await typeNumber(pay.getByTestId(`pay-share-${billNumber}`).locator('input'), '1000.01')
    await pay.getByTestId('pay-save').click()
    await pay.getByTestId(`pay-share-error-${billNumber}`).getByText('Rs 1,000.01 is more than the Rs 1,000.00 outstanding').waitFor()
    await pay.getByTestId('pay-allocate-oldest').click()
    await pay.getByTestId('pay-save').click()
    await page.waitForURL((url) => url.pathname === '/purchase/bill-payments')
    const open = (await api('GET', `purchase/bill-payments/vendors/${supplier.id}/outstanding-invoices`)) as Json[]
    expect(open.map((d) => [d.invoice_number, d.outstanding])).toEqual([[billNumber, 400]])

    // The sale: a name that matches no customer opens the party form with it; 2 at 500 on credit.
    await page.goto(`${origin}/sales/invoices/create`)
    const invoice = page.getByTestId('invoice-form')
    await expect.poll(() => invoice.getByTestId('invoice-save').isVisible(), { timeout: 20_000 }).toBe(true)
    await page.locator('#inv-customer').fill(customerName)
    await page.getByRole('option', { name: `New party "${customerName}"…` }).click()
    const drawer = page.getByTestId('party-form-drawer')
    expect(await drawer.getByTestId('party-name').inputValue()).toBe(customerName)
    // The drawer is wide enough for its fields: nothing cut off or scrolled sideways.
    expect(await drawer.evaluate((el) => [...el.querySelectorAll('.p-drawer-content, .p-drawer-content *')].every((e) => e.scrollWidth <= e.clientWidth + 1))).toBe(true)
    expect((await drawer.boundingBox())!.width).toBeGreaterThan(560)
    expect(await drawer.getByTestId('party-type').locator('[aria-pressed="true"]').innerText()).toBe('Customer')
    await drawer.getByTestId('party-save').click()
    await drawer.waitFor({ state: 'hidden' })
    await expect.poll(() => page.locator('#inv-customer').inputValue()).toBe(customerName)
    await choose(page, invoice.getByTestId('invoice-payment-method'), 'Credit')
    await expect.poll(() => page.locator('#inv-item').isEnabled(), { timeout: 10_000 }).toBe(true)
    await page.locator('#inv-item').fill(item.name)
    await page.getByRole('option', { name: new RegExp(item.name) }).first().click()
    await page.locator('#inv-qty').fill('2')
    await page.locator('#inv-rate').fill('500')
    await expect.poll(() => invoice.getByTestId('invoice-entry-amount').innerText()).toContain('1,000')
    await invoice.getByTestId('invoice-add').click()
    await invoice.getByTestId('invoice-save').click()
    await page.getByTestId('invoice-saved-dialog').waitFor()
    const invoiceNumber = (await page.getByTestId('invoice-saved-number').innerText()).trim()
    const customer = ((await api('GET', `master/parties?search=${encodeURIComponent(customerName)}`)).data as Json[])[0]
    expect(customer.is_customer).toBe(true)

    // The customer pays the whole invoice.
    await page.goto(`${origin}/sales/payment-receipts/create`)
    const receipt = page.getByTestId('payment-form')
    await choose(page, receipt.getByTestId('pay-party'), customerName, customerName)
    await receipt.locator('tr', { hasText: invoiceNumber }).waitFor()
    await typeNumber(page.locator('#pay-amount'), '1000')
    await expect.poll(() => receipt.getByTestId(`pay-share-${invoiceNumber}`).locator('input').inputValue()).toBe('1,000.00')
    await receipt.getByTestId('pay-save').click()
    await page.waitForURL((url) => url.pathname === '/sales/payment-receipts')
    expect(await api('GET', `sales/payment-receipts/customers/${customer.id}/outstanding-invoices`)).toEqual([])

    // Opened again, the receipt shows its share; raised to 1,200, the extra 200 stays on account.
    const saved = ((await api('GET', `sales/payment-receipts?party_id=${customer.id}`)).data as Json[])[0]
    await page.goto(`${origin}/sales/payment-receipts/${saved.id}/edit`)
    await expect.poll(() => receipt.getByTestId(`pay-share-${invoiceNumber}`).locator('input').inputValue(), { timeout: 10_000 }).toBe('1,000.00')
    await typeNumber(page.locator('#pay-amount'), '1200')
    await expect.poll(() => receipt.getByTestId('pay-sums').innerText()).toMatch(/Allocated: Rs 1,000\.00\s+On account: Rs 200\.00/)
    await receipt.getByTestId('pay-save').click()
    await page.waitForURL((url) => url.pathname === '/sales/payment-receipts')
    const edited = await api('GET', `sales/payment-receipts/${saved.id}`)
    expect([edited.receipt_number, edited.amount, edited.allocated_amount, edited.unallocated_amount]).toEqual([saved.receipt_number, 1200, 1000, 200])

    // Supplier: opening 500 Cr; the bill takes it to 1,500 Cr; the payment of 600 to 900 Cr.
    expect(await ledgerShown(page, origin, supplierName)).toEqual({
      opening: 'Rs 500.00 Cr', closing: 'Rs 900.00 Cr',
      rows: [['Purchase Bill', billNumber, 'Rs 1,500.00 Cr'], ['Payment', expect.stringMatching(/^PAY\//), 'Rs 900.00 Cr']],
    })
    // Customer: the invoice makes 1,000 Dr; the receipt of 1,200 leaves 200 to their credit.
    expect(await ledgerShown(page, origin, customerName)).toEqual({
      opening: 'Rs 0.00', closing: 'Rs 200.00 Cr',
      rows: [['Sales Invoice', invoiceNumber, 'Rs 1,000.00 Dr'], ['Receipt', saved.receipt_number, 'Rs 200.00 Cr']],
    })
  })
})
