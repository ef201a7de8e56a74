import { beforeEach, describe, expect, inject, it } from 'vitest'
import type { Page, Request } from 'playwright-core'
import { signIn, storedItem } from './harness/appPage'
import { DEMO_CASHIER_EMAIL, clearFaults } from './harness/demoService'
import { browserPageEachTest } from './harness/eachTest'
import { openPos, payCashAndComplete, posOptions, serverPosInvoice, shownTotals, stockedItems } from './harness/posPage'
import type { ApiCall, OptionItem, PosOptionsAnswer } from './harness/posPage'
import { apiAs } from './harness/serviceApi'

// Browser mode: held orders, the edit of an online sale and the edit of a server draft.

interface SeenWrite {
  method: string
  path: string
  idempotencyKey: string | undefined
}

describe('POS held orders and edits (browser mode)', () => {
  const origin = inject('serviceOrigin')
  const fixture = browserPageEachTest()
  let page: Page
  const api: ApiCall = (method, path, body) => apiAs(page, origin, method, path, body)
  let options: PosOptionsAnswer
  let items: OptionItem[]
  // Every write the page sends to the POS invoices, in order.
  let writes: SeenWrite[]

  const lines = () => page.getByTestId('pos-cart-line')
  const quantities = () => page.getByTestId('pos-line-qty').evaluateAll((els) => els.map((e) => (e as HTMLInputElement).value))
  const query = () => new URL(page.url()).searchParams

  async function addBySku(item: OptionItem, times = 1): Promise<void> {
    const search = page.getByTestId('pos-search')
    await search.fill(item.sku)
    for (let i = 0; i < times; i++) await page.getByRole('button', { name: `Add ${item.name}` }).click()
  }

  async function setQty(index: number, qty: number): Promise<void> {
    const field = page.getByTestId('pos-line-qty').nth(index)
    await field.fill(String(qty))
    await field.blur()
    await expect.poll(quantities).toContain(String(qty))
  }

  const posInvoiceCount = async () => Number((await api('GET', 'sales/pos-invoices?per_page=1')).total)

  beforeEach(async () => {
    await clearFaults(origin)
    page = fixture.page
    await signIn(page, origin, DEMO_CASHIER_EMAIL)
    options = await posOptions(api)
    items = stockedItems(options, 10)
    writes = []
    page.on('request', (r: Request) => {
      const path = new URL(r.url()).pathname
      if (r.method() !== 'GET' && path.startsWith('/api/sales/pos-invoices')) {
        writes.push({ method: r.method(), path: path.slice('/api/'.length), idempotencyKey: r.headers()['idempotency-key'] })
      }
    })
  })

  it('a held order survives a reload, resumes with its lines, customer and fare, and leaves the list; another is deleted', { timeout: 120_000 }, async () => {
    const [first, second] = items
    // A customer whose name no other customer's name contains, so Enter on the typed name takes that one.
    const customer = options.customers.find(
      (c) => c.name.length >= 3 && options.customers.every((o) => o.id === c.id || !o.name.toLowerCase().includes(c.name.toLowerCase())),
    )!
    await openPos(page, origin)
    await addBySku(first)
    await addBySku(second, 2)
    await expect.poll(quantities).toEqual(['1', '2'])
    // A price typed into a line is the line's price, and is held with it.
    const price = page.getByRole('textbox', { name: 'Price' }).first()
    await price.fill('50.5')
    await price.blur()
    await expect.poll(() => price.inputValue()).toBe('50.5')
    const customerBox = page.getByTestId('pos-customer-input')
    await customerBox.fill(customer.name)
    await customerBox.press('Enter')
    await expect.poll(() => page.getByTestId('pos-customer-name').innerText()).toBe(customer.name)
    await page.getByTestId('pos-fare').fill('20')
    await page.getByTestId('pos-fare').blur()
    await expect.poll(async () => (await shownTotals(page)).grand).toBeGreaterThan(0)
    const before = await shownTotals(page)

    await page.keyboard.press('Control+h')
    await page.getByText('Draft saved with 3 items').waitFor()
    await expect.poll(() => lines().count()).toBe(0)
    await expect.poll(() => page.getByTestId('pos-customer-input').count()).toBe(1)

    await page.reload()
    await page.getByTestId('pos-card').first().waitFor()
    await page.keyboard.press('Control+d')
    const held = page.getByTestId('pos-held-order')
    await expect.poll(() => held.count()).toBe(1)
    const row = await held.innerText()
    expect(row).toContain(customer.name)
    expect(row).toContain('3 items')

    await held.getByRole('button', { name: 'Resume' }).click()
    await page.getByText('Order loaded into checkout').waitFor()
    await expect.poll(quantities).toEqual(['1', '2'])
    expect(await price.inputValue()).toBe('50.5')
    expect(await page.getByTestId('pos-customer-name').innerText()).toBe(customer.name)
    expect(await page.getByTestId('pos-fare').inputValue()).toBe('20')
    expect(await shownTotals(page)).toEqual(before)
    // A resumed order leaves the list, on the device too.
    expect(JSON.parse((await storedItem(page, 'pos_drafts')) ?? '[]')).toEqual([])
    await page.keyboard.press('Control+d')
    await page.getByTestId('pos-held-orders').getByText('No held orders.').waitFor()
    await page.keyboard.press('Escape')
    await expect.poll(() => page.getByTestId('pos-held-orders').count()).toBe(0)

    // Held again and deleted: gone from the list and after a reload.
    await page.keyboard.press('Control+h')
    await expect.poll(() => lines().count()).toBe(0)
    await page.keyboard.press('Control+d')
    await expect.poll(() => held.count()).toBe(1)
    await held.getByRole('button', { name: 'Delete' }).click()
    await expect.poll(() => held.count()).toBe(0)
    await page.reload()
    await page.getByTestId('pos-card').first().waitFor()
    await page.keyboard.press('Control+d')
    await page.getByTestId('pos-held-orders').getByText('No held orders.').waitFor()
    // Held orders never reach the server.
    expect(writes).toEqual([])
  })

  it('a hold the browser cannot store keeps the cart and says so', { timeout: 120_000 }, async () => {
    await openPos(page, origin)
    await addBySku(items[0], 2)
    await expect.poll(quantities).toEqual(['2'])
    // Fill this origin's local storage up to its quota.
    await page.evaluate(() => {
      let chunk = 1 << 20
      for (let i = 0; chunk >= 1; i++) {
        try {
          localStorage.setItem(`fill-${i}`, 'x'.repeat(chunk))
        } catch {
          chunk = Math.floor(chunk / 2)
        }
      }
    })
    await page.keyboard.press('Control+h')
    await page.getByText('Could not hold the order').waitFor()
    expect(await quantities()).toEqual(['2'])
    expect(await page.getByText('Order Held').count()).toBe(0)
    await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('fill-')).forEach((k) => localStorage.removeItem(k)))
    await page.keyboard.press('Control+d')
    await page.getByTestId('pos-held-orders').getByText('No held orders.').waitFor()
  })

  it('editing an online sale updates that invoice under an Idempotency-Key and drops edit_id once saved', { timeout: 120_000 }, async () => {
    const [item] = items
    await openPos(page, origin)
    await addBySku(item)
    await expect.poll(() => lines().count()).toBe(1)
    const number = await payCashAndComplete(page)
    const original = await serverPosInvoice(api, number)
    const id = Number(original.id)
    const count = await posInvoiceCount()
    writes.length = 0

    await openPos(page, origin, `?edit_id=${id}`)
    await expect.poll(() => page.getByTestId('pos-editing').innerText()).toBe(`Editing ${number}`)
    await expect.poll(quantities).toEqual(['1'])
    // Kept in the address until the edit is saved.
    expect(query().get('edit_id')).toBe(String(id))
    // More than the warehouse holds is refused and the field shows the line's quantity again.
    const qty = page.getByTestId('pos-line-qty').first()
    await qty.fill('100000')
    await qty.blur()
    await page.getByText('Stock Limit').waitFor()
    await expect.poll(quantities).toEqual(['1'])
    await setQty(0, 3)
    const shown = await shownTotals(page)
    const saved = await payCashAndComplete(page)

    expect(saved).toBe(number)
    expect(writes).toEqual([{ method: 'PUT', path: `sales/pos-invoices/${id}`, idempotencyKey: expect.stringMatching(/^[0-9a-f-]{36}$/) }])
    await expect.poll(() => query().has('edit_id')).toBe(false)
    await expect.poll(() => page.getByTestId('pos-editing').count()).toBe(0)
    const invoice = await api('GET', `sales/pos-invoices/${id}`)
    expect({ subtotal: invoice.sales_value, tax: invoice.tax_amount, grand: invoice.bill_amount, roundOff: invoice.round_off }).toEqual(shown)
    expect(invoice.invoice_number).toBe(number)
    expect((invoice.items as Array<{ item_id: number; quantity: number }>).map((l) => [l.item_id, l.quantity])).toEqual([[item.id, 3]])
    expect(await posInvoiceCount()).toBe(count)

    // The next sale on the same page is a new one again.
    await page.getByTestId('pos-new-sale').click()
    await addBySku(item)
    await payCashAndComplete(page)
    expect(writes.slice(1).map((w) => [w.method, w.path])).toEqual([['POST', 'sales/pos-invoices']])
    expect(await posInvoiceCount()).toBe(count + 1)
  })

  it('a server draft opened with draft_id is saved back as the same draft, not invoiced', { timeout: 120_000 }, async () => {
    const item = items.find((i) => i.is_tax_inclusive || !i.tax_rate) ?? items[0]
    const warehouse = options.warehouses[0]
    const cash = options.system_cash_payment_method
    const price = Math.round(item.sale_price * 100) / 100
    const draft = await api('POST', 'sales/pos-invoices', {
      customer_id: null,
      customer_name: 'Draft e2e buyer',
      customer_phone: '9876501234',
      warehouse_id: warehouse.id,
      invoice_date: new Date().toISOString().slice(0, 10),
      draft: true,
      payment_methods: cash ? [{ payment_method_id: cash.id, amount: Math.round(price) }] : [{ method: 'CASH', amount: Math.round(price) }],
      sales_value: price,
      fare: 0,
      bill_amount: Math.round(price),
      receipt_amount: Math.round(price),
      items: [{ item_id: item.id, unit_id: item.unit_id, quantity: 1, unit_price: price, tax_id: item.tax_id, tax_rate: item.tax_rate }],
    })
    const draftId = Number(draft.draft_id)
    expect(draftId).toBeGreaterThan(0)
    const count = await posInvoiceCount()

    await openPos(page, origin, `?draft_id=${draftId}`)
    await page.getByText('Correct it, then Complete to re-save it as an uninvoiced draft.').waitFor()
    await expect.poll(() => query().has('draft_id')).toBe(false)
    await expect.poll(quantities).toEqual(['1'])
    expect(await page.getByTestId('pos-customer-name').innerText()).toBe('Draft e2e buyer')
    await setQty(0, 2)
    const shown = await shownTotals(page)
    await page.getByTestId('pos-pay-now').click()
    await page.getByTestId('pos-pay-cash').locator('input').fill(String(Math.ceil(shown.grand)))
    await page.getByTestId('pos-pay-cash').locator('input').blur()
    await page.getByTestId('pos-complete').click()

    await page.getByText('Draft saved').first().waitFor()
    await expect.poll(() => new URL(page.url()).pathname).toBe('/pos/day-close')
    expect(writes.map((w) => [w.method, w.path])).toEqual([['PUT', `sales/pos-invoices/${draftId}/draft`]])
    const stored = await api('GET', `sales/pos-invoices/${draftId}/draft`)
    const body = (stored.pos_draft_data as { invoice: Record<string, unknown> }).invoice
    expect(body.bill_amount).toBe(shown.grand)
    expect(body.customer_name).toBe('Draft e2e buyer')
    expect(body.customer_phone).toBe('9876501234')
    expect((body.items as Array<{ item_id: number; quantity: number }>).map((l) => [l.item_id, l.quantity])).toEqual([[item.id, 2]])
    expect(stored.bill_amount).toBe(shown.grand)
    // Still an uninvoiced draft: listed for Day Close, and no invoice was made.
    const drafts = (await api('GET', 'sales/pos-invoices/drafts?per_page=200')).data as Array<{ id: number }>
    expect(drafts.map((d) => d.id)).toContain(draftId)
    expect(await posInvoiceCount()).toBe(count)
  })
})
