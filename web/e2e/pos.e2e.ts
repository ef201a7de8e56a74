import { afterEach, beforeEach, describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { signIn } from './harness/appPage'
import { launchBrowser } from './harness/browser'
import type { BrowserSession } from './harness/browser'
import { DEMO_CASHIER_EMAIL, clearFaults } from './harness/demoService'
import { SKIP_NO_SERVICE, serviceAvailable } from './harness/paths'
import { apiAs } from './harness/serviceApi'
import { amount, openPos as openPosPage, posOptions, serverPosInvoice, stockedItems } from './harness/posPage'
import type { OptionItem } from './harness/posPage'

// Browser mode: the POS page against the demo service, sales saved online.

describe('POS checkout (browser mode)', () => {
  const origin = inject('serviceOrigin')
  let browser: BrowserSession
  let page: Page

  const api = (method: string, path: string, body?: unknown) => apiAs(page, origin, method, path, body)

  const openPos = () => openPosPage(page, origin)

  /** Two sellable items of the first warehouse, one tax-inclusive and one tax-exclusive when there are such. */
  async function twoItems(): Promise<[OptionItem, OptionItem]> {
    const items = stockedItems(await posOptions(api))
    const inclusive = items.find((i) => i.is_tax_inclusive && (i.tax_rate ?? 0) > 0) ?? items[0]
    const exclusive = items.find((i) => !i.is_tax_inclusive && (i.tax_rate ?? 0) > 0 && i.id !== inclusive.id) ?? items[1]
    return [inclusive, exclusive]
  }

  const serverInvoice = (number: string) => serverPosInvoice(api, number)

  beforeEach(async (context) => {
    if (!serviceAvailable()) context.skip(SKIP_NO_SERVICE)
    await clearFaults(origin)
    browser = await launchBrowser()
    page = await browser.context.newPage()
    await signIn(page, origin, DEMO_CASHIER_EMAIL)
  })

  afterEach(async () => {
    await browser?.close()
  })

  it('a cashier sells two items for cash with change due; the server invoice matches the page to the paisa', { timeout: 120_000 }, async () => {
    const [first, second] = await twoItems()
    await openPos()
    const search = page.getByTestId('pos-search')
    // An exact sku on Enter adds the item; the grid's card adds the other.
    await search.fill(first.sku)
    await search.press('Enter')
    await expect.poll(() => page.getByTestId('pos-cart-line').count()).toBe(1)
    await search.fill(second.sku)
    await page.getByRole('button', { name: `Add ${second.name}` }).click()
    await page.getByRole('button', { name: `Add ${second.name}` }).click()
    await expect.poll(() => page.getByTestId('pos-cart-line').count()).toBe(2)
    await page.getByTestId('pos-discount').fill('5')
    await page.getByTestId('pos-fare').fill('12.5')
    await page.getByTestId('pos-fare').blur()

    const shown = {
      subtotal: amount(await page.getByTestId('pos-subtotal').innerText()),
      tax: amount(await page.getByTestId('pos-tax').innerText()),
      grand: amount(await page.getByTestId('pos-grand-total').innerText()),
      roundOff: (await page.getByTestId('pos-round-off').count()) ? amount(await page.getByTestId('pos-round-off').innerText()) : 0,
    }
    expect(shown.subtotal).toBeGreaterThan(0)

    await page.getByTestId('pos-pay-now').click()
    const cash = Math.ceil((shown.grand + 1) / 100) * 100
    await page.getByTestId('pos-pay-cash').locator('input').fill(String(cash))
    await page.getByTestId('pos-pay-cash').locator('input').blur()
    await expect.poll(() => page.getByTestId('pos-pay-change').innerText()).toBe(`Rs ${(cash - shown.grand).toLocaleString('en-IN')}.00`)
    await page.getByTestId('pos-complete').click()

    const number = await page.getByTestId('pos-completed-id').innerText()
    expect(number).not.toBe('')
    const invoice = await serverInvoice(number)
    expect({
      subtotal: invoice.sales_value,
      tax: invoice.tax_amount,
      grand: invoice.bill_amount,
      roundOff: invoice.round_off,
    }).toEqual(shown)
    expect(invoice.payment_transactions).toEqual([expect.objectContaining({ amount: shown.grand })])
    expect((invoice.items as unknown[]).length).toBe(2)
    await page.getByTestId('pos-new-sale').click()
    await expect.poll(() => page.getByTestId('pos-cart-line').count()).toBe(0)
  })

  it('the grid fills the screen at common sizes and loads more on scroll', { timeout: 120_000 }, async () => {
    const grid = page.getByTestId('pos-grid')
    const heights = () => grid.evaluate((el) => ({ scroll: el.scrollHeight, client: el.clientHeight }))
    for (const [width, height] of [[1366, 768], [1280, 800], [1920, 1080]]) {
      await page.setViewportSize({ width, height })
      await openPos()
      // Full: there is something below the fold to scroll to.
      await expect.poll(async () => { const h = await heights(); return h.scroll > h.client }, { message: `${width}×${height}` }).toBe(true)
      const before = (await heights()).scroll
      await grid.evaluate((el) => el.scrollTo(0, el.scrollHeight))
      await expect.poll(async () => (await heights()).scroll, { message: `${width}×${height} after a scroll` }).toBeGreaterThan(before)
    }
  })

  it('a cancelled warehouse switch, by Esc or Cancel, keeps the old warehouse in the header and the cart; Switch empties it', { timeout: 120_000 }, async () => {
    const [item] = await twoItems()
    const { warehouses } = await posOptions(api)
    const [first, second] = warehouses
    await openPos()
    const search = page.getByTestId('pos-search')
    await search.fill(item.sku)
    await search.press('Enter')
    await expect.poll(() => page.getByTestId('pos-cart-line').count()).toBe(1)
    const header = page.getByTestId('pos-warehouse')
    const dialog = page.getByTestId('pos-warehouse-dialog')
    const pickSecond = async () => {
      await header.click()
      await page.getByRole('option', { name: second.name }).click()
      await dialog.waitFor()
    }
    for (const cancel of [() => page.keyboard.press('Escape'), () => page.getByTestId('pos-warehouse-cancel').click()]) {
      await pickSecond()
      await cancel()
      await expect.poll(() => dialog.count()).toBe(0)
      expect(await header.innerText()).toBe(first.name)
      expect(await page.getByTestId('pos-cart-line').count()).toBe(1)
    }
    await pickSecond()
    await page.getByTestId('pos-warehouse-switch').click()
    await expect.poll(() => header.innerText()).toBe(second.name)
    expect(await page.getByTestId('pos-cart-line').count()).toBe(0)
  })

  it('cart names wrap instead of being cut; keys reach the customer, discount and fare; "?" opens the listed help', { timeout: 120_000 }, async () => {
    const items = stockedItems(await posOptions(api))
    const longest = items.reduce((a, b) => (b.name.length > a.name.length ? b : a))
    await openPos()
    const search = page.getByTestId('pos-search')
    await search.fill(longest.sku)
    await search.press('Enter')
    const name = page.getByTestId('pos-line-name')
    await name.waitFor()
    // The whole name is shown: nothing overflows its box.
    expect(await name.evaluate((el) => el.scrollWidth <= el.clientWidth && el.scrollHeight <= el.clientHeight + 1)).toBe(true)
    expect(await name.innerText()).toBe(longest.name)

    const focused = () => page.evaluate(() => document.activeElement?.id ?? '')
    const fields: Array<[string, string]> = [['Control+u', 'pos-customer-input'], ['Control+e', 'pos-fare']]
    if (await page.getByTestId('pos-discount').count()) fields.push(['Control+i', 'pos-discount'])
    for (const [key, id] of fields) {
      await page.keyboard.press(key)
      await expect.poll(focused, { message: key }).toBe(id)
    }

    await page.getByRole('heading', { name: 'POS Terminal' }).click()
    await page.keyboard.press('?')
    const help = page.getByTestId('pos-help')
    await help.waitFor()
    for (const label of ['Focus Customer', 'Focus Discount', 'Focus Fare']) expect(await help.innerText()).toContain(label)
    await page.keyboard.press('Escape')
    await expect.poll(() => help.count()).toBe(0)
  })

  it('a sale from search to completion with the keyboard alone, change due shown before and after', { timeout: 120_000 }, async () => {
    const [item] = await twoItems()
    await openPos()
    await page.keyboard.press('Control+f')
    await page.keyboard.type(item.sku)
    await page.keyboard.press('Enter')
    await expect.poll(() => page.getByTestId('pos-cart-line').count()).toBe(1)
    await page.keyboard.press('Control+p')
    await page.getByTestId('pos-payment-dialog').waitFor()
    // The dialog opens with the focus in the cash amount.
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('pos-pay-cash')
    const total = amount(await page.getByTestId('pos-pay-total').innerText())
    const money = (n: number) => `Rs ${n.toLocaleString('en-IN')}.00`
    // Remaining and Change Due follow the keys, before any Enter.
    await page.keyboard.type('1')
    await expect.poll(() => page.getByTestId('pos-pay-remaining').innerText()).toBe(money(total - 1))
    await page.keyboard.press('Backspace')
    const cash = Math.ceil(total) + 50
    await page.keyboard.type(String(cash))
    await expect.poll(() => page.getByTestId('pos-pay-change').innerText()).toBe(money(cash - total))
    expect(await page.getByTestId('pos-pay-remaining').count()).toBe(0)
    // The first Enter settles the amount; the sale is not completed yet.
    await page.keyboard.press('Enter')
    await page.getByTestId('pos-pay-hint').waitFor()
    expect(await page.getByTestId('pos-completed').count()).toBe(0)
    // The second completes; the change is shown again with the invoice.
    await page.keyboard.press('Enter')
    await page.getByTestId('pos-completed').waitFor()
    expect(await page.getByTestId('pos-completed-change').innerText()).toBe(money(cash - total))
    const number = await page.getByTestId('pos-completed-id').innerText()
    expect(number).toMatch(/\S/)
    const invoice = await serverInvoice(number)
    expect(invoice.bill_amount).toBe(total)
    expect(invoice.payment_transactions).toEqual([expect.objectContaining({ amount: total })])
    // Extra Enters do not dismiss it unseen.
    await page.keyboard.press('Enter')
    await page.keyboard.press('Enter')
    expect(await page.getByTestId('pos-completed').isVisible()).toBe(true)
    await page.keyboard.press('Escape')
    await expect.poll(() => page.getByTestId('pos-completed').count()).toBe(0)
    await expect.poll(() => page.getByTestId('pos-cart-line').count()).toBe(0)
    // The search field has the focus again for the next customer.
    await page.keyboard.type('x')
    expect(await page.getByTestId('pos-search').inputValue()).toBe('x')
  })
})
