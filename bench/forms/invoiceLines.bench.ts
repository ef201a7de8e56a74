// The sales invoice form with long documents, in Chromium through Playwright: per-keystroke work in
// a line's quantity field and in the entry row's item field with 20, 200 and 1,000 lines, against a
// bare text field measured in the same run, and how long appending one more line takes.
// Run from web/:  npm run bench:forms
// FORMS_BENCH_LINES=20,200,1000 chooses the document sizes; FORMS_BENCH_ORIGIN=http://127.0.0.1:port
// uses a demo service already running with enough items. Not part of any test run.
import { loadavg } from 'node:os'
import { afterAll, beforeAll, it } from 'vitest'
import type { CDPSession, Page } from 'playwright-core'
import { signIn } from '@e2e/harness/appPage'
import { apiAs } from '@e2e/harness/serviceApi'
import { launchBrowser } from '@e2e/harness/browser'
import { startSeededService } from '@e2e/harness/benchService'
import type { SeededService } from '@e2e/harness/benchService'

const SIZES = (process.env.FORMS_BENCH_LINES ?? '20,200,1000').split(',').map((s) => Number(s.trim()))
const KEYSTROKES = 60

let seeded: SeededService | null = null
let origin: string

beforeAll(async () => {
  if (process.env.FORMS_BENCH_ORIGIN) {
    origin = process.env.FORMS_BENCH_ORIGIN
    return
  }
  seeded = await startSeededService('small', Math.max(...SIZES) + 100)
  origin = seeded.origin
})

afterAll(async () => {
  await seeded?.close()
})

type ProbeWindow = Window & { __formProbe?: { on: boolean; work: number[] } }

// Per key press: the main thread's work from dispatch to the end of the next painted frame, less
// the idle wait for that frame (the same reading as the POS bench).
const PROBE = () => {
  const w = window as ProbeWindow
  if (w.__formProbe) {
    w.__formProbe.work = []
    w.__formProbe.on = true
    return
  }
  const probe = { on: true, work: [] as number[] }
  w.__formProbe = probe
  window.addEventListener('keydown', () => {
    if (!probe.on) return
    const t0 = performance.now()
    let t1 = Number.NaN
    const handled = new MessageChannel()
    handled.port1.onmessage = () => (t1 = performance.now())
    handled.port2.postMessage(0)
    requestAnimationFrame(() => {
      const f0 = performance.now()
      const painted = new MessageChannel()
      painted.port1.onmessage = () => probe.work.push(performance.now() - t0 - Math.max(0, f0 - (Number.isNaN(t1) ? f0 : t1)))
      painted.port2.postMessage(0)
    })
  }, { capture: true })
}

async function quiet(page: Page): Promise<void> {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 30)))))
}

/** Digits typed into a field one by one at a person's pace, the field emptied (untimed) every four. */
async function typeDigits(page: Page, selector: string): Promise<number[]> {
  const field = page.locator(selector)
  await field.focus()
  await page.evaluate(PROBE)
  for (let i = 0; i < KEYSTROKES; i += 1) {
    if (i % 4 === 0) {
      await page.evaluate(() => ((window as ProbeWindow).__formProbe!.on = false))
      await field.fill('')
      await quiet(page)
      await page.evaluate(() => ((window as ProbeWindow).__formProbe!.on = true))
    }
    await page.keyboard.type(String(1 + (i % 9)), { delay: 0 })
    await page.waitForTimeout(30)
  }
  await quiet(page)
  return page.evaluate(() => {
    const p = (window as ProbeWindow).__formProbe!
    p.on = false
    return p.work
  })
}

/** Letters typed into the entry row's item field, cleared between words. */
async function typeWords(page: Page, selector: string): Promise<number[]> {
  const words = ['rice', 'sugar', 'oil', 'tea', 'soap', 'atta', 'dal', 'salt']
  const field = page.locator(selector)
  await field.focus()
  await page.evaluate(PROBE)
  let typed = 0
  for (let w = 0; typed < KEYSTROKES; w += 1) {
    await page.evaluate(() => ((window as ProbeWindow).__formProbe!.on = false))
    await field.fill('')
    await page.keyboard.press('Escape')
    await quiet(page)
    await page.evaluate(() => ((window as ProbeWindow).__formProbe!.on = true))
    for (const ch of words[w % words.length]) {
      if (typed === KEYSTROKES) break
      await page.keyboard.type(ch, { delay: 0 })
      typed += 1
      await page.waitForTimeout(30)
    }
  }
  await page.keyboard.press('Escape')
  await quiet(page)
  return page.evaluate(() => {
    const p = (window as ProbeWindow).__formProbe!
    p.on = false
    return p.work
  })
}

const quantile = (values: number[], q: number): number => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))]
}

function report(what: string, samples: number[], bare: number[]): void {
  const [m, p] = [quantile(samples, 0.5), quantile(samples, 0.95)]
  const [bm, bp] = [quantile(bare, 0.5), quantile(bare, 0.95)]
  console.log(
    `[bench] ${what}: median ${m.toFixed(1)} ms (${(m / bm).toFixed(2)}× bare), p95 ${p.toFixed(1)} ms (${(p / bp).toFixed(2)}× bare), n=${samples.length}`,
  )
}

/** Chromium's own split of the main thread's time (script, style, layout) over a step, per keystroke. */
async function split(cdp: CDPSession, step: () => Promise<unknown>): Promise<string> {
  const read = async () => {
    const { metrics } = (await cdp.send('Performance.getMetrics')) as { metrics: Array<{ name: string; value: number }> }
    return new Map(metrics.map((m) => [m.name, m.value]))
  }
  const before = await read()
  await step()
  const after = await read()
  const per = (name: string) => (((after.get(name) ?? 0) - (before.get(name) ?? 0)) * 1000 / KEYSTROKES).toFixed(1)
  return `script ${per('ScriptDuration')} ms, style ${per('RecalcStyleDuration')} ms, layout ${per('LayoutDuration')} ms per keystroke`
}

const load = (): string => loadavg().map((l) => l.toFixed(2)).join(' ')

it('sales invoice form with long documents', async () => {
  const browser = await launchBrowser()
  try {
    const page = await browser.context.newPage()
    await page.setViewportSize({ width: 1366, height: 768 })
    await signIn(page, origin)
    const api = (method: string, path: string, body?: unknown) => apiAs<unknown>(page, origin, method, path, body)
    const cdp = await browser.context.newCDPSession(page)
    await cdp.send('Performance.enable')

    // The bare field first: what the browser alone costs for a keystroke on this machine now.
    const bare = await browser.context.newPage()
    await bare.setViewportSize({ width: 1366, height: 768 })
    await bare.setContent('<input aria-label="bare digits" id="bare-digits" type="number" style="width: 20rem"> <input aria-label="bare" id="bare" style="width: 20rem">')
    const bareKeys = await typeDigits(bare, '#bare-digits')
    const bareWords = await typeWords(bare, '#bare')
    await bare.close()
    console.log(`[bench] load average at start: ${load()}`)
    report('bare text field, digits', bareKeys, bareKeys)
    report('bare text field, letters', bareWords, bareWords)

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
      await page.goto(`${origin}/sales/invoices/create?copy_from=${draftId}`)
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
