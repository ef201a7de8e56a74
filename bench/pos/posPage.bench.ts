// The POS page with a large catalogue, in Chromium through Playwright: keystroke-to-painted-frame in
// the product search, cart changes with 200 lines, and page-ready: cold (nothing kept on the device) and
// warm (the catalogue kept in the browser's IndexedDB or the desktop store), each beside the full-options
// start (the options answer carrying every item, forced by asking without the lean parameter), with the
// page's heap peak and, in the desktop stand-in, merova-bridge's memory peak (VmHWM).
// Run from web/:  MEROVA_BRIDGE=/path/to/merova-bridge dbus-run-session -- npm run bench:pos
// Scale with POS_BENCH_ITEMS (default 65000); POS_BENCH_DESKTOP=0 leaves out the desktop page-ready runs,
// POS_BENCH_BROWSER=0 the browser-mode runs;
// POS_BENCH_ORIGIN=http://127.0.0.1:port uses a demo service already running with a bench seed (and a
// web build with the e2e hooks); POS_BENCH_PROFILE=1 writes a CPU profile per timed step into e2e/.tmp;
// POS_BENCH_STEPS=baseline,search,add,quantity,discount times only the steps named (the browser's page-ready runs too).
// Not part of any test run.
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs'
import { loadavg } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, it } from 'vitest'
import type { BrowserContext, CDPSession, Locator, Page, Request } from 'playwright-core'
import { signIn } from '@e2e/harness/appPage'
import { launchBrowser } from '@e2e/harness/browser'
import type { BrowserSession } from '@e2e/harness/browser'
import { bridgeAvailable, tmpRoot } from '@e2e/harness/paths'
import type { BridgeProcess } from '@e2e/harness/bridgeProcess'
import { openDesktopSession } from '@e2e/harness/desktopSession'
import { startSeededService } from '@e2e/harness/benchService'
import type { SeededService } from '@e2e/harness/benchService'

const ITEMS = Number(process.env.POS_BENCH_ITEMS ?? 65_000)
const KEYSTROKES = 200
const CART_LINES = 200
const PROFILE = process.env.POS_BENCH_PROFILE === '1'
const STEPS = new Set((process.env.POS_BENCH_STEPS ?? 'baseline,search,add,quantity,discount').split(',').map((s) => s.trim()))

let seeded: SeededService | null = null
let origin: string

beforeAll(async () => {
  if (process.env.POS_BENCH_ORIGIN) {
    origin = process.env.POS_BENCH_ORIGIN
    return
  }
  seeded = await startSeededService('small', ITEMS)
  origin = seeded.origin
})

afterAll(async () => {
  await seeded?.close()
})

interface Timings {
  /** From the event's own time stamp to the end of the frame painted after it. */
  wall: number[]
  /** The main thread's work for the event: its handlers, then the rendering of the next frame, without the idle wait for that frame. */
  work: number[]
}

type ProbeWindow = Window & { __posProbe?: { on: boolean } & Timings }

// In the page, once per document: every key press or click, while the probe is on, records
// - t0 when dispatched (the first capturing listener), t1 when the task after its handlers runs;
// - f0 when the next animation frame starts, t2 when the task posted from that frame runs, which is
//   after the frame's style, layout and paint.
// wall = t2 − the event's time stamp; work = t2 − t0 less the idle gap between t1 and f0 (waiting for
// the display's next frame is not work; a frame due while the handlers still ran has no gap).
const PROBE = () => {
  const w = window as ProbeWindow
  if (w.__posProbe) {
    w.__posProbe.on = true
    w.__posProbe.wall = []
    w.__posProbe.work = []
    return
  }
  const probe = { on: true, wall: [] as number[], work: [] as number[] }
  w.__posProbe = probe
  const mark = (e: Event) => {
    if (!probe.on) return
    const t0 = performance.now()
    const stamp = e.timeStamp
    let t1 = Number.NaN
    const handled = new MessageChannel()
    handled.port1.onmessage = () => (t1 = performance.now())
    handled.port2.postMessage(0)
    requestAnimationFrame(() => {
      const f0 = performance.now()
      const painted = new MessageChannel()
      painted.port1.onmessage = () => {
        const t2 = performance.now()
        probe.wall.push(t2 - stamp)
        probe.work.push(t2 - t0 - Math.max(0, f0 - (Number.isNaN(t1) ? f0 : t1)))
      }
      painted.port2.postMessage(0)
    })
  }
  window.addEventListener('keydown', mark, { capture: true })
  window.addEventListener('click', mark, { capture: true })
}

/** Installs or empties the probe, and turns it on. */
async function probeStart(page: Page): Promise<void> {
  await page.evaluate(PROBE)
}

async function probeOn(page: Page): Promise<void> {
  await page.evaluate(() => {
    const p = (window as ProbeWindow).__posProbe
    if (p) p.on = true
  })
}

async function probeOff(page: Page): Promise<void> {
  await page.evaluate(() => {
    const p = (window as ProbeWindow).__posProbe
    if (p) p.on = false
  })
}

/** Two frames and a pause, so that nothing of one step spills into the next one's timings. */
async function quiet(page: Page): Promise<void> {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 30)))))
}

async function probed(page: Page, name: string, action: () => Promise<void>, cdp: CDPSession): Promise<Timings> {
  await quiet(page)
  if (PROFILE) {
    await cdp.send('Profiler.enable')
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 })
    await cdp.send('Profiler.start')
  }
  await probeStart(page)
  await action()
  await quiet(page)
  const timings = await page.evaluate(() => {
    const p = (window as ProbeWindow).__posProbe
    if (p) p.on = false
    return { wall: p?.wall ?? [], work: p?.work ?? [] }
  })
  if (PROFILE) {
    const { profile } = await cdp.send('Profiler.stop')
    const dir = join(tmpRoot, 'pos-profile')
    mkdirSync(dir, { recursive: true })
    writeFileSync(join(dir, `${name}.cpuprofile`), JSON.stringify(profile))
    console.log(`[bench] ${name}: profile in ${join(dir, `${name}.cpuprofile`)}`)
  }
  return timings
}

function stats(values: number[]): string {
  if (values.length === 0) return 'no samples'
  const sorted = [...values].sort((a, b) => a - b)
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)]
  return `median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${sorted[sorted.length - 1].toFixed(1)} ms (n=${sorted.length})`
}

const quantile = (values: number[], q: number): number => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)]
}

// The baseline step's timings, for the ratios of the POS steps to it.
const baseline: { keystroke?: Timings; click?: Timings } = {}

function report(what: string, t: Timings, against?: Timings): void {
  console.log(`[bench] ${what} → painted frame, work: ${stats(t.work)}`)
  console.log(`[bench] ${what} → painted frame, wall: ${stats(t.wall)}`)
  if (against && against.work.length > 0 && t.work.length > 0) {
    const r = (q: number) => (quantile(t.work, q) / quantile(against.work, q)).toFixed(2)
    console.log(`[bench] ${what}, work as a ratio to the baseline step: median ${r(0.5)}×, p95 ${r(0.95)}×`)
  }
}

/** Waits until the page has had no request in flight for half a second (the warehouse stock after the grid shows). */
async function networkQuiet(page: Page, open: ReadonlySet<Request>): Promise<void> {
  const until = Date.now() + 300_000
  let calmSince = Date.now()
  while (Date.now() < until) {
    if (open.size > 0) calmSince = Date.now()
    else if (Date.now() - calmSince >= 500) return
    await page.waitForTimeout(100)
  }
  console.log(`[bench] requests still open after 5 minutes: ${[...open].map((r) => `${r.method()} ${r.url()}`).join(', ')}`)
}

function trackRequests(page: Page): ReadonlySet<Request> {
  const open = new Set<Request>()
  page.on('request', (r) => open.add(r))
  page.on('requestfinished', (r) => open.delete(r))
  page.on('requestfailed', (r) => open.delete(r))
  return open
}

type Start = 'kept' | 'full options'

/** The full-options start: the options request loses its lean parameter, so the answer carries every item. */
async function forceFullOptions(context: BrowserContext): Promise<void> {
  await context.route('**/api/sales/pos-invoices/options*', (route) => {
    const url = new URL(route.request().url())
    url.searchParams.delete('without_items')
    return route.continue({ url: url.toString() })
  })
}

/** The page's JS heap, sampled every 50 ms while `during` runs; the peak in MiB. */
async function heapPeak<T>(cdp: CDPSession, during: () => Promise<T>): Promise<{ value: T; peakMiB: number }> {
  let peak = 0
  let on = true
  const sampler = (async () => {
    while (on) {
      try {
        const { usedSize } = await cdp.send('Runtime.getHeapUsage')
        peak = Math.max(peak, usedSize)
      } catch {
        // between documents
      }
      await new Promise((r) => setTimeout(r, 50))
    }
  })()
  try {
    return { value: await during(), peakMiB: peak / 2 ** 20 }
  } finally {
    on = false
    await sampler
  }
}

interface Ready {
  /** Navigation start to the first card, by the page's clock. */
  ready: number
  /** Navigation start to the whole catalogue indexed. */
  complete: number
  heapMiB: number
}

function readyText(r: Ready): string {
  return `${r.ready.toFixed(0)} ms (whole catalogue at ${r.complete.toFixed(0)} ms, heap peak ${r.heapMiB.toFixed(0)} MiB)`
}

/** Navigation to the grid's first card and to the whole catalogue, by the page's own clock (from navigation start). */
async function pageReady(page: Page, cdp: CDPSession, open: ReadonlySet<Request>, before?: () => Promise<void>): Promise<Ready> {
  const { value, peakMiB } = await heapPeak(cdp, async () => {
    await page.goto(`${origin}/pos`)
    await before?.()
    await page.waitForFunction(() => document.querySelector('[data-testid="pos-card"]') !== null, null, { timeout: 300_000, polling: 'raf' })
    const ready = await page.evaluate(() => performance.now())
    await page.waitForFunction(() => document.querySelector('[data-testid="pos-products"]')?.getAttribute('aria-busy') === 'false', null, {
      timeout: 300_000,
      polling: 'raf',
    })
    const complete = await page.evaluate(() => performance.now())
    // The next navigation must not queue behind this page's own requests.
    await networkQuiet(page, open)
    return { ready, complete }
  })
  return { ...value, heapMiB: peakMiB }
}

/** Peak and current resident memory of the merova-bridge process under the wrapper started as `rootPid`. */
function bridgeMemory(rootPid: number): string {
  const children = new Map<number, number[]>()
  let bridgePid: number | null = null
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8')
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1])
      children.set(ppid, [...(children.get(ppid) ?? []), Number(entry)])
    } catch {
      // gone
    }
  }
  const queue = [rootPid]
  while (queue.length > 0 && bridgePid === null) {
    const pid = queue.shift()!
    try {
      if (readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'merova-bridge') bridgePid = pid
    } catch {
      // gone
    }
    queue.push(...(children.get(pid) ?? []))
  }
  if (bridgePid === null) return 'merova-bridge process not found'
  const status = readFileSync(`/proc/${bridgePid}/status`, 'utf8')
  const kib = (name: string) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(status)?.[1] ?? Number.NaN)
  return `peak ${(kib('VmHWM') / 1024).toFixed(0)} MiB, now ${(kib('VmRSS') / 1024).toFixed(0)} MiB`
}

/** What a cashier types: words of item names and skus, letter by letter, cleared between words. */
const WORDS = ['basmati', 'sugar', 'sku-123', 'oil 1l', 'tea', 'soap', 'rice 5kg', 'sku-6400', 'biscuit', 'atta', 'dal', 'ghee', 'masala', '#4242', 'salt']

/**
 * Types the words into the field letter by letter until 200 letters are typed, clearing it between
 * words; the clearing (a Delete key press) is left out of the timings.
 */
async function typeWords(page: Page, field: Locator): Promise<void> {
  let typed = 0
  for (let w = 0; typed < KEYSTROKES; w += 1) {
    await probeOff(page)
    await field.fill('')
    await quiet(page)
    await probeOn(page)
    for (const ch of WORDS[w % WORDS.length]) {
      if (typed === KEYSTROKES) break
      await page.keyboard.type(ch, { delay: 0 })
      typed += 1
      // a person's pace, so that each keystroke gets its own frame
      await page.waitForTimeout(30)
    }
  }
}

it('POS page with a large catalogue', async () => {
  console.log(`[bench] ${ITEMS} items; load average at start ${loadavg().map((l) => l.toFixed(2)).join(' ')}`)
  if (process.env.POS_BENCH_BROWSER !== '0') {
    await browserReady('full options')
    await browserRuns()
  }
  if (process.env.POS_BENCH_DESKTOP !== '0') {
    await desktopRuns('kept')
    await desktopRuns('full options')
  }
  console.log(`[bench] load average at end ${loadavg().map((l) => l.toFixed(2)).join(' ')}`)
})

/** Cold then warm page-ready in a fresh browser profile. */
async function readyTwice(page: Page, cdp: CDPSession, open: ReadonlySet<Request>, what: string): Promise<void> {
  const cold = await pageReady(page, cdp, open)
  const warm = await pageReady(page, cdp, open)
  console.log(`[bench] page ready (${what}), cold: ${readyText(cold)}`)
  console.log(`[bench] page ready (${what}), warm: ${readyText(warm)}`)
}

async function browserReady(start: Start): Promise<void> {
  const browser: BrowserSession = await launchBrowser()
  try {
    if (start === 'full options') await forceFullOptions(browser.context)
    const page = await browser.context.newPage()
    const cdp = await browser.context.newCDPSession(page)
    const open = trackRequests(page)
    await page.setViewportSize({ width: 1366, height: 768 })
    await signIn(page, origin)
    await readyTwice(page, cdp, open, `browser, ${start}`)
  } finally {
    await browser.close()
  }
}

async function browserRuns(): Promise<void> {
  const browser: BrowserSession = await launchBrowser()
  try {
    const page = await browser.context.newPage()
    const cdp = await browser.context.newCDPSession(page)
    const open = trackRequests(page)
    await page.setViewportSize({ width: 1366, height: 768 })
    await signIn(page, origin)
    if (STEPS.has('baseline')) await baselineRuns(browser)
    await readyTwice(page, cdp, open, 'browser, kept')

    const search = page.getByTestId('pos-search')
    await search.click()
    if (STEPS.has('search')) report('search keystroke', await probed(page, 'search', () => typeWords(page, search), cdp), baseline.keystroke)

    if (!['add', 'quantity', 'discount'].some((step) => STEPS.has(step))) return
    // 200 lines: each sku typed and Enter (an exact sku adds the item; one out of stock is passed over).
    // A small catalogue may not hold 200 sellable skus from 101 on: the cart then takes what there is.
    for (let sku = 101; sku <= ITEMS && Number(await page.getByTestId('pos-cart').getAttribute('data-lines')) < CART_LINES; sku += 1) {
      await search.fill(`SKU-${String(sku).padStart(5, '0')}`)
      await search.press('Enter')
    }
    console.log(`[bench] cart lines: ${await page.getByTestId('pos-cart').getAttribute('data-lines')}`)
    await search.fill('')

    if (STEPS.has('add')) {
      const cards = page.getByTestId('pos-card').locator('.pos-card-main')
      const adds = await probed(page, 'add', async () => {
        for (let i = 0; i < KEYSTROKES; i += 1) {
          await cards.nth(i % 10).click()
          await page.waitForTimeout(30)
        }
      }, cdp)
      report(`add item (${CART_LINES}+ lines, click)`, adds, baseline.click)
    }

    if (STEPS.has('quantity')) {
      // Enter commits the field (its change event); only that key is timed, not the filling. The
      // lines edited are the first ones in view, so that focusing a field does not scroll the cart.
      await page.getByTestId('pos-cart').evaluate((el) => (el.scrollTop = 0))
      const qtyFields = page.getByTestId('pos-line-qty')
      await probeOff(page)
      const qtys = await probed(page, 'quantity', async () => {
        for (let i = 0; i < KEYSTROKES; i += 1) {
          const field = qtyFields.nth(i % 4)
          await probeOff(page)
          await field.fill(String(1 + (i % 2)))
          await probeOn(page)
          await field.press('Enter')
          await page.waitForTimeout(30)
        }
      }, cdp)
      report(`change quantity (${CART_LINES}+ lines, Enter)`, qtys)
    }

    if (STEPS.has('discount')) {
      const discount = page.getByTestId('pos-discount')
      await discount.click()
      const discounts = await probed(page, 'discount', async () => {
        for (let i = 0; i < KEYSTROKES / 2; i += 1) {
          await page.keyboard.press('Backspace')
          await page.waitForTimeout(30)
          await page.keyboard.type(String(1 + (i % 9)))
          await page.waitForTimeout(30)
        }
      }, cdp)
      report(`discount keystroke (${CART_LINES}+ lines)`, discounts)
    }
  } finally {
    await browser.close()
  }
}

// The same steps in a page of one text field and one button with no handlers: what the browser alone
// costs on this machine, so that the POS figures can be read as the page's own work above it.
async function baselineRuns(browser: BrowserSession): Promise<void> {
  const page = await browser.context.newPage()
  try {
    const cdp = await browser.context.newCDPSession(page)
    await page.setViewportSize({ width: 1366, height: 768 })
    await page.setContent('<input aria-label="bare" style="width: 20rem"> <button type="button">bare</button>')
    const keys = await probed(page, 'baseline-keystroke', () => typeWords(page, page.getByLabel('bare')), cdp)
    report('baseline: keystroke in a bare text field', keys)
    baseline.keystroke = keys
    const button = page.getByRole('button', { name: 'bare' })
    const clicks = await probed(page, 'baseline-click', async () => {
      for (let i = 0; i < KEYSTROKES; i += 1) {
        await button.click()
        await page.waitForTimeout(30)
      }
    }, cdp)
    report('baseline: click on a bare button', clicks)
    baseline.click = clicks
  } finally {
    await page.close()
  }
}

async function desktopRuns(start: Start): Promise<void> {
  if (!bridgeAvailable()) {
    console.log('[bench] merova-bridge not found: the desktop page-ready runs are left out')
    return
  }
  const session = await openDesktopSession(origin, {
    prepare: async (page) => {
      if (start === 'full options') await forceFullOptions(page.context())
    },
  })
  try {
    const page = session.page
    const cdp = await page.context().newCDPSession(page)
    const open = trackRequests(page)
    await page.setViewportSize({ width: 1366, height: 768 })
    await page.waitForFunction(() => window.__merovaOutboxHook?.outbox.active === true, null, { timeout: 60_000 })
    console.log(`[bench] merova-bridge after sign-in (desktop, ${start}): ${bridgeMemory(session.bridge.pid)}`)
    const cold = await pageReady(page, cdp, open)
    // The copy for the store is written in the background; the next start needs it there.
    await waitForCachedOptions(session.bridge, page)
    const warm = await pageReady(page, cdp, open)
    await waitForCachedOptions(session.bridge, page)
    console.log(`[bench] page ready (desktop, ${start}), cold: ${readyText(cold)}`)
    console.log(`[bench] page ready (desktop, ${start}), warm: ${readyText(warm)}`)
    // Offline: the service drops every API connection; the page starts from what the local store keeps.
    await fetch(`${origin}/__test__/down`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ mode: 'drop' }) })
    try {
      const offline = await pageReady(page, cdp, open, () => page.evaluate(() => window.dispatchEvent(new Event('offline'))))
      console.log(`[bench] page ready (desktop, ${start}), offline from the store: ${readyText(offline)}`)
    } catch (error) {
      console.log(`[bench] page ready from the store not reached: ${String(error).split('\n')[0]}`)
    } finally {
      await fetch(`${origin}/__test__/up`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' })
    }
    console.log(`[bench] merova-bridge (desktop, ${start}): ${bridgeMemory(session.bridge.pid)}`)
  } finally {
    await session.close()
  }
}

/** Waits until the options the page wrote in the background can be read back from the store. */
async function waitForCachedOptions(bridge: BridgeProcess, page: Page): Promise<void> {
  const tenantId = await page.evaluate(() => (JSON.parse(localStorage.getItem('auth_user') ?? '{}') as { tenant_id?: number }).tenant_id)
  const until = Date.now() + 300_000
  while (Date.now() < until) {
    if (bridge.log.some((c) => c.cmd === 'store_bulk_upsert' && c.args.resource === 'pos/options')) {
      const reply = await bridge.call('store_get', { tenantId, resource: 'pos/options', id: 1 })
      if ('ok' in reply && reply.ok !== null) return
    }
    await page.waitForTimeout(500)
  }
}
