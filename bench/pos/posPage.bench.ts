// The POS page with a large catalogue, in Chromium through Playwright and in the real desktop window: keystroke-to-painted-frame in
// the product search, cart changes with 200 lines, and page-ready: cold (nothing kept on the device) and
// warm (the catalogue kept in the browser's IndexedDB or the desktop store), each beside the full-options
// start (the options answer carrying every item, forced by asking without the lean parameter), with the
// page's heap peak and, in the desktop stand-in, merova-bridge's memory peak (VmHWM).
// Run from web/:  MEROVA_BRIDGE=/path/to/merova-bridge dbus-run-session -- npm run bench:pos
// Scale with POS_BENCH_ITEMS (default 65000); POS_BENCH_DESKTOP=0 leaves out the desktop page-ready runs,
// POS_BENCH_BROWSER=0 the browser-mode runs;
// POS_BENCH_ORIGIN=http://127.0.0.1:port uses a demo service already running with a bench seed (and a
// web build with the e2e hooks); POS_BENCH_PROFILE=1 writes a CPU profile per timed step into e2e/.tmp,
// POS_BENCH_TRACE=1 a Chromium timeline trace instead;
// POS_BENCH_STEPS=baseline,search,add,quantity,discount times only the steps named (the browser's page-ready runs too).
// POS_BENCH_ENGINE=chromium,webkit (default chromium) picks the engines: webkit runs the same steps in
// the real desktop window (an automation build of merova-desktop, MEROVA_DESKTOP or build-release/,
// whose compiled-in web build talks to the service at POS_BENCH_PORT) through WebKitWebDriver.
// Not part of any test run.
import { mkdirSync, writeFileSync } from 'node:fs'
import { loadavg } from 'node:os'
import { join } from 'node:path'
import { afterAll, beforeAll, it } from 'vitest'
import type { BrowserContext, CDPSession, Page, Request } from 'playwright-core'
import { signIn } from '@e2e/harness/appPage'
import { launchBrowser } from '@e2e/harness/browser'
import type { BrowserSession } from '@e2e/harness/browser'
import { bridgeAvailable, tmpRoot } from '@e2e/harness/paths'
import type { BridgeProcess } from '@e2e/harness/bridgeProcess'
import { openDesktopSession } from '@e2e/harness/desktopSession'
import { startSeededService } from '@e2e/harness/benchService'
import type { SeededService } from '@e2e/harness/benchService'
import { DEMO_EMAIL, DEMO_PASSWORD } from '@e2e/harness/demoService'
import { KEYSTROKES, addStep, baselineSteps, fillCart, openPos, probeSwitch, probed, report, searchStep } from './posSteps'
import type { BenchPage, Baseline, ReadyTimes, StepHooks } from './posSteps'
import { findBelow, residentMiB } from './procMemory'
import { desktopBinary, openDesktopWindow } from './webkitWindow'

const ITEMS = Number(process.env.POS_BENCH_ITEMS ?? 65_000)
const CART_LINES = 200
const PROFILE = process.env.POS_BENCH_PROFILE === '1'
const TRACE = process.env.POS_BENCH_TRACE === '1'
const STEPS = new Set((process.env.POS_BENCH_STEPS ?? 'baseline,search,add,quantity,discount').split(',').map((s) => s.trim()))
const ENGINES = new Set((process.env.POS_BENCH_ENGINE ?? 'chromium').split(',').map((s) => s.trim()))
// The desktop window's web build is compiled in, with the service's address: the service listens where that build points.
const PORT = process.env.POS_BENCH_PORT ? Number(process.env.POS_BENCH_PORT) : ENGINES.has('webkit') ? 18787 : undefined

let seeded: SeededService | null = null
let origin: string

beforeAll(async () => {
  if (process.env.POS_BENCH_ORIGIN) {
    origin = process.env.POS_BENCH_ORIGIN
    return
  }
  seeded = await startSeededService('small', ITEMS, PORT)
  origin = seeded.origin
})

afterAll(async () => {
  await seeded?.close()
})

// The timed steps are shared with the real desktop window (posSteps.ts); this is how Playwright drives them.
function benchPage(page: Page): BenchPage {
  return {
    // The steps pass plain JSON arguments, which Playwright hands over unchanged.
    run: <A, R>(fn: (arg: A) => R | Promise<R>, arg: A) => page.evaluate<R, A>(fn as (arg: unknown) => R | Promise<R>, arg),
    typeKey: (ch) => page.keyboard.type(ch, { delay: 0 }),
    pressKey: (key) => page.keyboard.press(key),
    fill: (selector, text) => page.locator(selector).first().fill(text),
    click: (selector, nth) => page.locator(selector).nth(nth).click(),
    open: async (path) => {
      await page.goto(`${origin}${path}`)
    },
    bare: (html) => page.setContent(html),
    pause: (ms) => page.waitForTimeout(ms),
  }
}

/** A CPU profile or a trace per timed step when asked for. */
function profiler(cdp: CDPSession): StepHooks {
  if (TRACE) return tracer(cdp)
  if (!PROFILE) return {}
  return {
    async before() {
      await cdp.send('Profiler.enable')
      await cdp.send('Profiler.setSamplingInterval', { interval: 200 })
      await cdp.send('Profiler.start')
    },
    async after(name) {
      const { profile } = await cdp.send('Profiler.stop')
      const dir = join(tmpRoot, 'pos-profile')
      mkdirSync(dir, { recursive: true })
      writeFileSync(join(dir, `${name}.cpuprofile`), JSON.stringify(profile))
      console.log(`[bench] ${name}: profile in ${join(dir, `${name}.cpuprofile`)}`)
    },
  }
}

/** Chromium's timeline trace of a step (style, layout, paint and script per event), for chrome://tracing or DevTools. */
function tracer(cdp: CDPSession): StepHooks {
  let events: unknown[] = []
  const collect = (data: { value: unknown[] }) => events.push(...data.value)
  return {
    async before() {
      events = []
      cdp.on('Tracing.dataCollected', collect)
      await cdp.send('Tracing.start', {
        transferMode: 'ReportEvents',
        traceConfig: { includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'v8.execute'] },
      })
    },
    async after(name) {
      const done = new Promise<void>((resolve) => cdp.once('Tracing.tracingComplete', () => resolve()))
      await cdp.send('Tracing.end')
      await done
      cdp.off('Tracing.dataCollected', collect)
      const dir = join(tmpRoot, 'pos-profile')
      mkdirSync(dir, { recursive: true })
      writeFileSync(join(dir, `${name}.trace.json`), JSON.stringify({ traceEvents: events }))
      console.log(`[bench] ${name}: trace in ${join(dir, `${name}.trace.json`)}`)
    },
  }
}

// The baseline step's timings, for the ratios of the POS steps to them (one per engine).
let baseline: Baseline | undefined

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

interface Ready extends ReadyTimes {
  /** The page's JS heap peak (Chromium), or the web process's resident peak (WebKit, whose JS heap is not exposed). */
  memMiB: number
  memWhat: string
}

function readyText(r: Ready): string {
  return `${r.ready.toFixed(0)} ms (whole catalogue at ${r.complete.toFixed(0)} ms, ${r.memWhat} ${r.memMiB.toFixed(0)} MiB)`
}

/** Navigation to the grid's first card and to the whole catalogue, by the page's own clock (from navigation start). */
async function pageReady(page: Page, cdp: CDPSession, open: ReadonlySet<Request>, afterOpen?: () => Promise<unknown>): Promise<Ready> {
  const { value, peakMiB } = await heapPeak(cdp, async () => {
    const times = await openPos(benchPage(page), afterOpen)
    // The next navigation must not queue behind this page's own requests.
    await networkQuiet(page, open)
    return times
  })
  return { ...value, memMiB: peakMiB, memWhat: 'heap peak' }
}

/** Peak and current resident memory of the merova-bridge process under the wrapper started as `rootPid`. */
function bridgeMemory(rootPid: number): string {
  const pid = findBelow(rootPid, 'merova-bridge')
  if (pid === null) return 'merova-bridge process not found'
  const { peak, now } = residentMiB(pid)
  return `peak ${peak.toFixed(0)} MiB, now ${now.toFixed(0)} MiB`
}

it('POS page with a large catalogue', async () => {
  console.log(`[bench] ${ITEMS} items; load average at start ${loadavg().map((l) => l.toFixed(2)).join(' ')}`)
  if (ENGINES.has('chromium') && process.env.POS_BENCH_BROWSER !== '0') {
    await browserReady('full options')
    await browserRuns()
  }
  if (ENGINES.has('chromium') && process.env.POS_BENCH_DESKTOP !== '0') {
    await desktopRuns('kept')
    await desktopRuns('full options')
  }
  if (ENGINES.has('webkit')) await webkitRuns()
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

    const bench = benchPage(page)
    const hooks = profiler(cdp)
    if (STEPS.has('search')) await searchStep(bench, baseline, hooks)

    if (!['add', 'quantity', 'discount'].some((step) => STEPS.has(step))) return
    await fillCart(bench, ITEMS, CART_LINES)
    if (STEPS.has('add')) await addStep(bench, CART_LINES, baseline, hooks)

    if (STEPS.has('quantity')) {
      // Enter commits the field (its change event); only that key is timed, not the filling. The
      // lines edited are the first ones in view, so that focusing a field does not scroll the cart.
      await page.getByTestId('pos-cart').evaluate((el) => (el.scrollTop = 0))
      const qtyFields = page.getByTestId('pos-line-qty')
      const qtys = await probed(bench, 'quantity', async () => {
        for (let i = 0; i < KEYSTROKES; i += 1) {
          const field = qtyFields.nth(i % 4)
          await probeSwitch(bench, false)
          await field.fill(String(1 + (i % 2)))
          await probeSwitch(bench, true)
          await field.press('Enter')
          await page.waitForTimeout(30)
        }
      }, hooks)
      report(`change quantity (${CART_LINES}+ lines, Enter)`, qtys)
    }

    if (STEPS.has('discount')) {
      const discount = page.getByTestId('pos-discount')
      await discount.click()
      const discounts = await probed(bench, 'discount', async () => {
        for (let i = 0; i < KEYSTROKES / 2; i += 1) {
          await page.keyboard.press('Backspace')
          await page.waitForTimeout(30)
          await page.keyboard.type(String(1 + (i % 9)))
          await page.waitForTimeout(30)
        }
      }, hooks)
      report(`discount keystroke (${CART_LINES}+ lines)`, discounts)
    }
  } finally {
    await browser.close()
  }
}

/** The baseline steps in a bare page of the same browser. */
async function baselineRuns(browser: BrowserSession): Promise<void> {
  const page = await browser.context.newPage()
  try {
    const cdp = await browser.context.newCDPSession(page)
    await page.setViewportSize({ width: 1366, height: 768 })
    baseline = await baselineSteps(benchPage(page), profiler(cdp))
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

/** The same steps in the real desktop window: WebKitGTK, with the real host's bridge and store. */
async function webkitRuns(): Promise<void> {
  const binary = desktopBinary()
  if (binary === null) {
    console.log('[bench] no automation build of merova-desktop (MEROVA_DESKTOP or build-release/merova-desktop): the WebKit runs are left out')
    return
  }
  const desk = await openDesktopWindow(binary)
  try {
    const page = desk.page
    const wkBaseline = STEPS.has('baseline') ? await baselineSteps(page) : undefined
    await signInWindow(page)
    const ready = async (): Promise<Ready> => {
      desk.resetPeak()
      const times = await openPos(page)
      // Let the warehouse stock and the kept copy's writes settle before the next step.
      await page.pause(2000)
      return { ...times, memMiB: desk.webProcessPeakMiB(), memWhat: 'web process resident peak' }
    }
    const cold = await ready()
    await waitForKeptOptions(page)
    const warm = await ready()
    console.log(`[bench] page ready (webkit window, kept), cold: ${readyText(cold)}`)
    console.log(`[bench] page ready (webkit window, kept), warm: ${readyText(warm)}`)
    console.log('[bench] (WebKit does not expose the page\'s JS heap: the figure is the web process\'s resident peak, reset before each start)')
    if (STEPS.has('search')) await searchStep(page, wkBaseline)
    if (STEPS.has('add')) {
      await fillCart(page, ITEMS, CART_LINES)
      await addStep(page, CART_LINES, wkBaseline)
    }
  } finally {
    await desk.close()
  }
}

async function signInWindow(page: BenchPage): Promise<void> {
  await page.open('/login')
  await page.fill('#login-email', DEMO_EMAIL)
  await page.fill('#login-password', DEMO_PASSWORD)
  await page.click('[data-testid="sign-in"]', 0)
  const outcome = await page.run(
    () =>
      new Promise<string>((resolve) => {
        const until = performance.now() + 60_000
        const poll = () => {
          const error = document.querySelector('[data-testid="login-error"]')
          if (document.querySelector('[data-testid="signed-in-as"]')) resolve('')
          else if (error) resolve(error.textContent ?? 'sign-in failed')
          else if (performance.now() > until) resolve('no answer to the sign-in in a minute')
          else setTimeout(poll, 50)
        }
        poll()
      }),
    null,
  )
  if (outcome !== '') {
    throw new Error(`sign-in in the desktop window failed: ${outcome} (its compiled-in web build must point at http://127.0.0.1:${PORT}/api)`)
  }
}

/** Waits until the options the page wrote in the background can be read back from the host's store. */
async function waitForKeptOptions(page: BenchPage): Promise<void> {
  const kept = await page.run(
    () =>
      new Promise<boolean>((resolve) => {
        const tenantId = (JSON.parse(localStorage.getItem('auth_user') ?? '{}') as { tenant_id?: number }).tenant_id
        const host = (window as unknown as { __MEROVA__: { invoke(cmd: string, args: object): Promise<unknown> } }).__MEROVA__
        const until = performance.now() + 300_000
        const poll = () => {
          host.invoke('store_get', { tenantId, resource: 'pos/options', id: 1 }).then(
            (value) => (value !== null && value !== undefined ? resolve(true) : again()),
            () => again(),
          )
        }
        const again = () => (performance.now() > until ? resolve(false) : setTimeout(poll, 500))
        poll()
      }),
    null,
  )
  if (!kept) console.log('[bench] the POS options were not in the desktop store after 5 minutes: the warm start is not warm')
}
