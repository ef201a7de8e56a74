// The sales invoice form with long documents, in Chromium through Playwright: per-keystroke work in
// a line's quantity field and in the entry row's item field with 20, 200 and 1,000 lines, against a
// bare text field measured in the same run, and how long appending one more line takes.
// Run from web/:  npm run bench:forms
// FORMS_BENCH_LINES=20,200,1000 chooses the document sizes; FORMS_BENCH_ORIGIN=http://127.0.0.1:port
// uses a demo service already running with enough items. Not part of any test run.
import { it } from 'vitest'
import { signIn } from '@e2e/harness/appPage'
import { apiAs } from '@e2e/harness/serviceApi'
import { launchBrowser } from '@e2e/harness/browser'
import { SIZES, formsBenchService, load, measureBare, quiet, report, split, typeDigits, typeWords } from './formBench'

const service = formsBenchService()

it('sales invoice form with long documents', async () => {
  const browser = await launchBrowser()
  try {
    const page = await browser.context.newPage()
    await page.setViewportSize({ width: 1366, height: 768 })
    await signIn(page, service.origin)
    const api = (method: string, path: string, body?: unknown) => apiAs<unknown>(page, service.origin, method, path, body)
    const cdp = await browser.context.newCDPSession(page)
    await cdp.send('Performance.enable')

    const { bareKeys, bareWords } = await measureBare(browser.context)

    const options = (await api('GET', 'sales/invoices/options')) as { customers: Array<{ id: number; name: string }>; warehouses: Array<{ id: number }> }
    const warehouseId = options.warehouses[0].id
    const methods = ((await api('GET', 'master/payment-methods?per_page=100')) as { data?: Array<{ id: number; type: string }> } | Array<{ id: number; type: string }>)
    const methodList = Array.isArray(methods) ? methods : methods.data ?? []
    const cash = methodList.find((m) => m.type !== 'credit') ?? methodList[0]
    const items = ((await api('GET', `master/items?per_page=${Math.max(...SIZES) + 100}`)) as { data: Array<{ id: number; is_active: boolean; units?: Array<{ unit_id: number }>; base_unit_id?: number; tax_id?: number | null }> }).data
      .filter((i) => i.is_active)

    for (const size of SIZES) {
      // A draft of `size` lines, copied into a new invoice: the form holds them as if typed.
      const lines = Array.from({ length: size }, (_, n) => {
        const item = items[n % items.length]
        return { item_id: item.id, unit_id: item.base_unit_id ?? item.units?.[0]?.unit_id ?? null, quantity: 1 + (n % 5), unit_price: 10 + (n % 50), conversion_rate: 1, tax_id: item.tax_id ?? null }
      })
      const draft = await api('POST', 'sales/invoices/drafts', {
        customer_id: options.customers[0].id, warehouse_id: warehouseId, invoice_date: new Date().toISOString().slice(0, 10),
        payment_method_id: cash?.id ?? null, items: lines,
      })
      const draftId = (draft as { id?: number } | undefined)?.id
      if (typeof draftId !== 'number') throw new Error(`draft of ${size} lines refused: ${JSON.stringify(draft ?? null).slice(0, 300)}`)
      const opened = Date.now()
      await page.goto(`${service.origin}/sales/invoices/create?copy_from=${draftId}`)
      await page.waitForFunction((n) => document.querySelector(`[aria-label="Quantity of line ${n}"]`) !== null || document.querySelector('[data-testid="invoice-lines"]')?.getAttribute('data-lines') === String(n), size, { timeout: 600_000 })
      // Let the stock answers come in before timing.
      await page.waitForLoadState('networkidle', { timeout: 600_000 })
      await quiet(page)
      console.log(`[bench] ${size} lines: form filled and quiet after ${((Date.now() - opened) / 1000).toFixed(1)} s (load ${load()})`)

      let qty: number[] = []
      const qtySplit = await split(cdp, async () => (qty = await typeDigits(page, '[aria-label="Quantity of line 1"]')))
      report(`${size} lines, keystroke in a line's quantity`, qty, bareKeys)
      console.log(`[bench]   (${qtySplit})`)
      let word: number[] = []
      const wordSplit = await split(cdp, async () => (word = await typeWords(page, '#inv-item')))
      report(`${size} lines, keystroke in the item field`, word, bareWords)
      console.log(`[bench]   (${wordSplit})`)

      // One more line by keyboard: the item chosen, Enter in Rate; from the Enter to the line shown.
      const item = page.locator('#inv-item')
      await item.fill('')
      await item.focus()
      await page.keyboard.type('a')
      await page.locator('.p-autocomplete-option').first().waitFor({ timeout: 60_000 })
      await page.keyboard.press('Enter')
      await page.waitForFunction(() => (document.getElementById('inv-rate') as HTMLInputElement | null)?.value !== '', null, { timeout: 60_000 })
      await page.locator('#inv-rate').focus()
      const added = await page.evaluate(async (n) => {
        const t0 = performance.now()
        document.getElementById('inv-rate')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }))
        await new Promise<void>((resolve) => {
          const check = () => (document.querySelector('[data-testid="invoice-lines"]')?.getAttribute('data-lines') === String(n + 1) ? resolve() : requestAnimationFrame(check))
          check()
        })
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))
        return performance.now() - t0
      }, size)
      console.log(`[bench] ${size} lines: appending a line took ${added.toFixed(1)} ms to its painted frame (load ${load()})`)
    }
    console.log(`[bench] load average at end: ${load()}`)
  } finally {
    await browser.close()
  }
})
