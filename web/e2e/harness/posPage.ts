// What the POS end-to-end tests share: opening the page, reading its amounts, and picking test data from the options.
import type { Page } from 'playwright-core'

/** A REST call as the signed-in page, answering `data` (`apiAs` bound to a page). */
export type ApiCall = (method: string, path: string, body?: unknown) => Promise<Record<string, unknown>>

export interface OptionItem {
  id: number
  name: string
  sku: string
  sale_price: number
  current_stock: number
  unit_id: number
  tax_id: number | null
  is_tax_inclusive: boolean
  tax_rate: number | null
}

export interface PosOptionsAnswer {
  items: OptionItem[]
  warehouses: Array<{ id: number; name: string }>
  customers: Array<{ id: number; name: string; phone: string | null }>
  system_cash_payment_method: { id: number; name: string } | null
}

/** "Rs 1,23,456.78" or "-0.40" as a number. */
export function amount(text: string): number {
  return Number(text.replace(/Rs|,|\s/g, ''))
}

/** Opens /pos (with an optional query) and waits for the product grid. */
export async function openPos(page: Page, origin: string, query = ''): Promise<void> {
  await page.goto(`${origin}/pos${query}`)
  await page.getByTestId('pos-card').first().waitFor()
}

export async function posOptions(api: ApiCall): Promise<PosOptionsAnswer> {
  return (await api('GET', 'sales/pos-invoices/options')) as unknown as PosOptionsAnswer
}

/** Items of the first warehouse with a sku and at least `minStock` in stock. */
export function stockedItems(options: PosOptionsAnswer, minStock = 5): OptionItem[] {
  return options.items.filter((i) => i.current_stock >= minStock && i.sku)
}

/** The totals the page shows. */
export async function shownTotals(page: Page): Promise<{ subtotal: number; tax: number; grand: number; roundOff: number }> {
  return {
    subtotal: amount(await page.getByTestId('pos-subtotal').innerText()),
    tax: amount(await page.getByTestId('pos-tax').innerText()),
    grand: amount(await page.getByTestId('pos-grand-total').innerText()),
    roundOff: (await page.getByTestId('pos-round-off').count()) ? amount(await page.getByTestId('pos-round-off').innerText()) : 0,
  }
}

/** PAY NOW, cash rounded up past the total, Complete Sale; gives the invoice id the completion dialog shows. */
export async function payCashAndComplete(page: Page): Promise<string> {
  await page.getByTestId('pos-pay-now').click()
  const total = amount(await page.getByTestId('pos-pay-total').innerText())
  await page.getByTestId('pos-pay-cash').locator('input').fill(String(Math.ceil(total) + 100))
  await page.getByTestId('pos-pay-cash').locator('input').blur()
  await page.getByTestId('pos-complete').click()
  await page.getByTestId('pos-completed').waitFor()
  return page.getByTestId('pos-completed-id').innerText()
}

/** The server's POS invoice with this invoice number (among the latest 50). */
export async function serverPosInvoice(api: ApiCall, number: string): Promise<Record<string, unknown>> {
  const list = await api('GET', 'sales/pos-invoices?per_page=50&sort_by=id&sort_order=desc')
  const found = (list.data as Array<Record<string, unknown>>).find((i) => i.invoice_number === number)
  if (!found) throw new Error(`invoice ${number} not on the server`)
  return api('GET', `sales/pos-invoices/${String(found.id)}`)
}
