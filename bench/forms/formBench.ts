// What the long-document benchmarks of the document forms share: the per-keystroke probe, typing at
// a person's pace, the report against the bare field, Chromium's split of the work, and the load.
import { loadavg } from 'node:os'
import type { BrowserContext, CDPSession, Page } from 'playwright-core'
import { afterAll, beforeAll } from 'vitest'
import { startSeededService } from '@e2e/harness/benchService'
import type { SeededService } from '@e2e/harness/benchService'

export const KEYSTROKES = 60
export const SIZES = (process.env.FORMS_BENCH_LINES ?? '20,200,1000').split(',').map((s) => Number(s.trim()))

export type ProbeWindow = Window & { __formProbe?: { on: boolean; work: number[] } }

// Per key press: the main thread's work from dispatch to the end of the next painted frame, less
// the idle wait for that frame (the same reading as the POS bench).
export const PROBE = () => {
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

export async function quiet(page: Page): Promise<void> {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 30)))))
}

/** Digits typed into a field one by one at a person's pace, the field emptied (untimed) every four. */
export async function typeDigits(page: Page, selector: string): Promise<number[]> {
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

/**
 * Letters typed into the entry row's item field, cleared between words (Escape closes the choices);
 * with `open` the field is a select's filter, shown afresh (untimed) for every word instead.
 */
export async function typeWords(page: Page, selector: string, open?: () => Promise<void>): Promise<number[]> {
  const words = ['rice', 'sugar', 'oil', 'tea', 'soap', 'atta', 'dal', 'salt']
  const field = page.locator(selector)
  await open?.()
  await field.focus()
  await page.evaluate(PROBE)
  let typed = 0
  for (let w = 0; typed < KEYSTROKES; w += 1) {
    await page.evaluate(() => ((window as ProbeWindow).__formProbe!.on = false))
    await open?.()
    await field.fill('')
    if (!open) await page.keyboard.press('Escape')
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

export const quantile = (values: number[], q: number): number => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))]
}

export function report(what: string, samples: number[], bare: number[]): void {
  const [m, p] = [quantile(samples, 0.5), quantile(samples, 0.95)]
  const [bm, bp] = [quantile(bare, 0.5), quantile(bare, 0.95)]
  console.log(
    `[bench] ${what}: median ${m.toFixed(1)} ms (${(m / bm).toFixed(2)}× bare), p95 ${p.toFixed(1)} ms (${(p / bp).toFixed(2)}× bare), n=${samples.length}`,
  )
}

/** Chromium's own split of the main thread's time (script, style, layout) over a step, per keystroke. */
export async function split(cdp: CDPSession, step: () => Promise<unknown>): Promise<string> {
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

export const load = (): string => loadavg().map((l) => l.toFixed(2)).join(' ')


/** The bare fields, first: what the browser alone costs for a keystroke on this machine now. */
export async function measureBare(context: BrowserContext): Promise<{ bareKeys: number[]; bareWords: number[] }> {
  const bare = await context.newPage()
  await bare.setViewportSize({ width: 1366, height: 768 })
  await bare.setContent('<input aria-label="bare digits" id="bare-digits" type="number" style="width: 20rem"> <input aria-label="bare" id="bare" style="width: 20rem">')
  const bareKeys = await typeDigits(bare, '#bare-digits')
  const bareWords = await typeWords(bare, '#bare')
  await bare.close()
  console.log(`[bench] load average at start: ${load()}`)
  report('bare text field, digits', bareKeys, bareKeys)
  report('bare text field, letters', bareWords, bareWords)
  return { bareKeys, bareWords }
}


/** The demo service a forms bench runs against: FORMS_BENCH_ORIGIN, else one seeded for the largest size. */
export function formsBenchService(): { readonly origin: string } {
  let seeded: SeededService | null = null
  const service = { origin: process.env.FORMS_BENCH_ORIGIN ?? '' }
  beforeAll(async () => {
    if (service.origin !== '') return
    seeded = await startSeededService('small', Math.max(...SIZES) + 100)
    service.origin = seeded.origin
  })
  afterAll(async () => {
    await seeded?.close()
  })
  return service
}
