// The purchase bill form with long documents, the same way as the sales invoice's bench: per-keystroke
// work in a line's quantity field and in the entry row's item filter with 20, 200 and 1,000 lines,
// against a bare text field measured in the same run; what taking a line's new quantity costs (the
// bill takes a typed number when the field is left), and how long appending one more line takes.
// Run from web/:  npm run bench:forms  (FORMS_BENCH_LINES and FORMS_BENCH_ORIGIN as for the invoice).
import { it } from 'vitest'
import type { Page } from 'playwright-core'
import { signIn } from '@e2e/harness/appPage'
import { apiAs } from '@e2e/harness/serviceApi'
import { launchBrowser } from '@e2e/harness/browser'
import { SIZES, formsBenchService, load, measureBare, quantile, quiet, report, split, typeDigits, typeWords } from './formBench'

const service = formsBenchService()

const LEAVES = 12

/** A digit typed into line 1's quantity (untimed), then the field left: from the blur to the painted frame. */
async function leaveQuantity(page: Page): Promise<number[]> {
  const field = page.locator('[aria-label="Quantity of line 1"]')
  const took: number[] = []
  for (let i = 0; i < LEAVES; i += 1) {
    await field.focus()
    await page.keyboard.press('End')
    await page.keyboard.type(String(1 + (i % 9)), { delay: 0 })
    if (i % 3 === 2) await field.fill('')
    await quiet(page)
    took.push(await page.evaluate(async () => {
      const input = document.querySelector('[aria-label="Quantity of line 1"]') as HTMLInputElement
      const t0 = performance.now()
      input.blur()
      return new Promise<number>((resolve) => requestAnimationFrame(() => {
        const painted = new MessageChannel()
        painted.port1.onmessage = () => resolve(performance.now() - t0)
        painted.port2.postMessage(0)
      }))
    }))
  }
  return took
}

it('purchase bill form with long documents', async () => {
  const browser = await launchBrowser()
  try {
    const page = await browser.context.newPage()
    await page.setViewportSize({ width: 1366, height: 768 })
    await signIn(page, service.origin)
    const api = (method: string, path: string, body?: unknown) => apiAs<unknown>(page, service.origin, method, path, body)
    const cdp = await browser.context.newCDPSession(page)
    await cdp.send('Performance.enable')

    const { bareKeys, bareWords } = await measureBare(browser.context)

    const options = (await api('GET', 'purchase/invoices/options')) as { suppliers: Array<{ id: number }>; warehouses: Array<{ id: number }> }
    const methods = ((await api('GET', 'master/payment-methods?per_page=100')) as { data?: Array<{ id: number; type: string }> } | Array<{ id: number; type: string }>)
    const methodList = Array.isArray(methods) ? methods : methods.data ?? []
    const cash = methodList.find((m) => m.type !== 'credit') ?? methodList[0]
    const items = ((await api('GET', `master/items?per_page=${Math.max(...SIZES) + 100}`)) as { data: Array<{ id: number; is_active: boolean; units?: Array<{ unit_id: number }>; base_unit_id?: number; tax_id?: number | null }> }).data
      .filter((i) => i.is_active)

    for (const size of SIZES) {
      // A stored bill of `size` lines, copied into a new bill: the form holds them as if typed.
      const lines = Array.from({ length: size }, (_, n) => {
        const item = items[n % items.length]
        return { item_id: item.id, unit_id: item.base_unit_id ?? item.units?.[0]?.unit_id ?? null, quantity: 1 + (n % 5), unit_price: 10 + (n % 50), conversion_rate: 1, tax_id: item.tax_id ?? null }
      })
      const stored = await api('POST', 'purchase/invoices', {
        vendor_id: options.suppliers[0].id, warehouse_id: options.warehouses[0].id, invoice_date: new Date().toISOString().slice(0, 10),
        payment_method_id: cash?.id ?? null, items: lines,
      })
      const billId = (stored as { id?: number } | undefined)?.id
      if (typeof billId !== 'number') throw new Error(`bill of ${size} lines refused: ${JSON.stringify(stored ?? null).slice(0, 300)}`)
      const opened = Date.now()
      await page.goto(`${service.origin}/purchase/invoices/create?copy_from=${billId}`)
      await page.waitForFunction((n) => document.querySelector('[data-testid="bill-lines"]')?.getAttribute('data-lines') === String(n), size, { timeout: 600_000 })
      await page.locator('[aria-label="Quantity of line 1"]').waitFor({ timeout: 600_000 })
      await page.waitForLoadState('networkidle', { timeout: 600_000 })
      await quiet(page)
      console.log(`[bench] bill, ${size} lines: form filled and quiet after ${((Date.now() - opened) / 1000).toFixed(1)} s (load ${load()})`)

      let qty: number[] = []
      const qtySplit = await split(cdp, async () => (qty = await typeDigits(page, '[aria-label="Quantity of line 1"]')))
      report(`bill, ${size} lines, keystroke in a line's quantity`, qty, bareKeys)
      console.log(`[bench]   (${qtySplit})`)
      const left = await leaveQuantity(page)
      console.log(`[bench] bill, ${size} lines: leaving a line's quantity (the bill takes it): median ${quantile(left, 0.5).toFixed(1)} ms, p95 ${quantile(left, 0.95).toFixed(1)} ms to the painted frame, n=${left.length}`)

      // The entry row's item is a select whose filter takes the typed name.
      const itemSelect = page.getByTestId('bill-entry').locator('.p-select').first()
      const filter = page.locator('.p-select-overlay .p-select-filter')
      const openFilter = async () => {
        if (await filter.count() > 0) await page.keyboard.press('Escape')
        await page.locator('.p-select-overlay').waitFor({ state: 'detached' })
        await itemSelect.click()
        await filter.waitFor()
      }
      let word: number[] = []
      const wordSplit = await split(cdp, async () => (word = await typeWords(page, '.p-select-overlay .p-select-filter', openFilter)))
      report(`bill, ${size} lines, keystroke in the item filter`, word, bareWords)
      console.log(`[bench]   (${wordSplit})`)

      // One more line: the item chosen, Enter in Rate; from the Enter to the line shown.
      await openFilter()
      await page.locator('.p-select-overlay .p-select-filter').fill('a')
      await page.locator('.p-select-overlay .p-select-option').first().click()
      await page.waitForFunction(() => (document.getElementById('bill-entry-rate') as HTMLInputElement | null)?.value !== '', null, { timeout: 60_000 })
      await page.locator('#bill-entry-rate').focus()
      const added = await page.evaluate(async (n) => {
        const t0 = performance.now()
        document.getElementById('bill-entry-rate')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', bubbles: true, cancelable: true }))
        await new Promise<void>((resolve) => {
          const check = () => (document.querySelector('[data-testid="bill-lines"]')?.getAttribute('data-lines') === String(n + 1) ? resolve() : requestAnimationFrame(check))
          check()
        })
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))
        return performance.now() - t0
      }, size)
      console.log(`[bench] bill, ${size} lines: appending a line took ${added.toFixed(1)} ms to its painted frame (load ${load()})`)
    }
    console.log(`[bench] load average at end: ${load()}`)
  } finally {
    await browser.close()
  }
})
