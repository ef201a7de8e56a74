import { describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { signIn } from './harness/appPage'
import { browserPageEachTest } from './harness/eachTest'
import { SKIP_NO_SERVICE, serviceAvailable } from './harness/paths'
import { apiAs } from './harness/serviceApi'

// The GST prints and returns of the demo shop (Maharashtra, state 27), read as its accountant would.

if (!serviceAvailable()) console.warn(`[e2e] skipping GST print tests: ${SKIP_NO_SERVICE}`)

interface Party {
  id: number
  gstin: string | null
  state_code: string | null
}
interface Invoice {
  id: number
  invoice_number: string
  invoice_date: string
  customer_id: number | null
  bill_amount: number
  is_export?: boolean
  status: string
  items: Array<{ tax_rate: number }>
}
interface Paged<T> {
  data: T[]
}

const table = (page: Page) => page.getByTestId('rows-table')
const paise = (shown: string): number => Math.round(Number(shown.replace(/Rs|,|\s/g, '')) * 100)

/** This month in the app's time zone, as the report screens open on it. */
function thisMonth(): { from: string; to: string } {
  const today = new Intl.DateTimeFormat('en-CA', { timeZone: 'Asia/Kolkata' }).format(new Date())
  return { from: `${today.slice(0, 8)}01`, to: today }
}

async function monthData(page: Page, origin: string): Promise<{ parties: Map<number, Party>; invoices: Invoice[] }> {
  const { from, to } = thisMonth()
  const parties = await apiAs<Paged<Party>>(page, origin, 'GET', 'master/parties?per_page=1000')
  const invoices = await apiAs<Paged<Invoice>>(page, origin, 'GET', `sales/invoices?per_page=1000&date_from=${from}&date_to=${to}`)
  return { parties: new Map(parties.data.map((p) => [p.id, p])), invoices: invoices.data.filter((i) => i.status !== 'draft') }
}

describe('GST tax invoice prints and GSTR-1', () => {
  const origin = inject('serviceOrigin')
  const tab = browserPageEachTest()

  it('prints an invoice within the state with CGST and SGST, and one to another state with IGST', async () => {
    const { page } = tab
    await signIn(page, origin)
    const { parties, invoices } = await monthData(page, origin)
    const stateOf = (i: Invoice) => (i.customer_id === null ? null : parties.get(i.customer_id)?.state_code ?? null)
    // With something to print: another test saves a zero-value invoice.
    const taxed = (i: Invoice) => i.bill_amount > 0 && i.items.some((l) => l.tax_rate > 0)
    const intra = invoices.find((i) => stateOf(i) === '27' && taxed(i))
    const inter = invoices.find((i) => /^\d\d$/.test(stateOf(i) ?? '') && stateOf(i) !== '27' && taxed(i))
    expect(intra && inter).toBeTruthy()
    for (const [invoice, heads, absent, place] of [
      [intra!, ['CGST', 'SGST'], 'IGST', '27-Maharashtra'],
      [inter!, ['IGST'], 'CGST', `${stateOf(inter!)}-`],
    ] as const) {
      await page.goto(`${origin}/sales/invoices`)
      await page.getByPlaceholder(/Search/).fill(invoice.invoice_number)
      await table(page).getByRole('row').filter({ hasText: invoice.invoice_number }).first().click()
      await page.locator('.p-drawer').getByRole('button', { name: 'Print', exact: true }).click()
      await page.getByTestId('print-preview').waitFor()
      const frame = page.frameLocator('iframe[title="Print preview"]')
      const text = await frame.locator('body').innerText()
      expect(text).toContain('Original for Recipient')
      expect(text).toContain(invoice.invoice_number)
      expect(text).toContain(place)
      for (const head of heads) expect(text).toContain(head)
      expect(text).not.toContain(absent)
      expect(text).toMatch(/Rupees [A-Za-z -]+ Only/)
      const grand = await frame.locator('tr.grand td.r').innerText()
      expect(paise(grand)).toBe(Math.round(invoice.bill_amount * 100))
      await page.keyboard.press('Escape')
    }
  })

  it('GSTR-1\'s B2B total is the sum of the month\'s B2B invoices on the screen', async () => {
    const { page } = tab
    await signIn(page, origin)
    const { parties, invoices } = await monthData(page, origin)
    await page.goto(`${origin}/tax/returns`)
    await table(page).getByRole('cell', { name: 'B2B', exact: true }).first().waitFor()
    // All of the month on one page.
    await page.locator('.p-paginator-rpp-dropdown').click()
    await page.getByRole('option', { name: '100', exact: true }).click()
    await table(page).getByRole('cell', { name: 'B2B Total', exact: true }).waitFor()
    const headers = (await table(page).locator('thead th').allInnerTexts()).map((h) => h.trim())
    const at = (name: string) => headers.indexOf(name)
    const rows = await table(page).locator('tbody tr').evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => (td.textContent ?? '').trim())))
    const b2b = rows.filter((r) => r[at('Section')] === 'B2B')
    const total = rows.find((r) => r[at('Section')] === 'B2B Total')!
    expect(b2b.length).toBeGreaterThan(0)
    const shownValues = b2b.filter((r) => r[at('Invoice Value')] !== '').map((r) => [r[at('Number')], paise(r[at('Invoice Value')])] as const)
    expect(shownValues.reduce((s, [, p]) => s + p, 0)).toBe(paise(total[at('Invoice Value')]))
    // The same invoices as the month's sales to registered buyers with a taxed line, at their billed values;
    // a zero-value invoice (another test saves one) has no taxable value to report.
    const expected = invoices
      .filter((i) => i.customer_id !== null && parties.get(i.customer_id)?.gstin && !i.is_export && i.bill_amount > 0 && i.items.some((l) => l.tax_rate > 0))
      .map((i) => [i.invoice_number, Math.round(i.bill_amount * 100)] as const)
    expect([...shownValues].sort()).toEqual([...expected].sort())
  })
})
