// The POS bench's timed steps, written once against a small page driver so that the same steps run
// in Chromium (Playwright) and in the real desktop window (WebKitGTK through WebKitWebDriver).

/** What a step needs of a page, whichever engine holds it. */
export interface BenchPage {
  /** Runs `fn` in the page with one JSON argument and gives back its (awaited) JSON result. */
  run<A, R>(fn: (arg: A) => R | Promise<R>, arg: A): Promise<R>
  /** One key press of a printable character into the focused element. */
  typeKey(ch: string): Promise<void>
  /** One press of a named key ('Enter', 'Backspace') into the focused element. */
  pressKey(key: 'Enter' | 'Backspace'): Promise<void>
  /** Puts `text` in the field as a whole (its input event), outside the timings. */
  fill(selector: string, text: string): Promise<void>
  /** A click on the `nth` element that matches. */
  click(selector: string, nth: number): Promise<void>
  /** Opens a page of the app, by path (`/pos`). */
  open(path: string): Promise<void>
  /** Replaces the page with the given markup, with no script of the app left in it. */
  bare(html: string): Promise<void>
  pause(ms: number): Promise<void>
}

export interface Timings {
  /** From the event's own time stamp to the end of the frame painted after it. */
  wall: number[]
  /** The main thread's work for the event: its handlers, then the rendering of the next frame, without the idle wait for that frame. */
  work: number[]
}

export const KEYSTROKES = 200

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
  // One channel for every "the next task" wait: WebKit slows down as unclosed channels pile up.
  const channel = new MessageChannel()
  const waiting: Array<() => void> = []
  channel.port1.onmessage = () => waiting.shift()?.()
  const nextTask = (then: () => void) => {
    waiting.push(then)
    channel.port2.postMessage(0)
  }
  const mark = (e: Event) => {
    if (!probe.on) return
    const t0 = performance.now()
    const stamp = e.timeStamp
    let t1 = Number.NaN
    nextTask(() => (t1 = performance.now()))
    requestAnimationFrame(() => {
      const f0 = performance.now()
      nextTask(() => {
        const t2 = performance.now()
        probe.wall.push(t2 - stamp)
        probe.work.push(t2 - t0 - Math.max(0, f0 - (Number.isNaN(t1) ? f0 : t1)))
      })
    })
  }
  window.addEventListener('keydown', mark, { capture: true })
  window.addEventListener('click', mark, { capture: true })
}

/** Turns the probe off or back on (work between timed events that must not be counted). */
export function probeSwitch(page: BenchPage, on: boolean): Promise<void> {
  return page.run((value) => {
    const p = (window as ProbeWindow).__posProbe
    if (p) p.on = value
  }, on)
}

/** Two frames and a pause, so that nothing of one step spills into the next one's timings. */
export function quiet(page: BenchPage): Promise<void> {
  return page.run(() => new Promise<void>((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 30)))), null)
}

/** Engine-specific work around a timed step (a CPU profile in Chromium). */
export interface StepHooks {
  before?(name: string): Promise<void>
  after?(name: string): Promise<void>
}

/** The probe's timings of every key press and click during `action`. */
export async function probed(page: BenchPage, name: string, action: () => Promise<void>, hooks: StepHooks = {}): Promise<Timings> {
  await quiet(page)
  await hooks.before?.(name)
  await page.run(PROBE, null)
  await action()
  await quiet(page)
  const timings = await page.run(() => {
    const p = (window as ProbeWindow).__posProbe
    if (p) p.on = false
    return { wall: p?.wall ?? [], work: p?.work ?? [] }
  }, null)
  await hooks.after?.(name)
  return timings
}

export const quantile = (values: number[], q: number): number => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)]
}

function stats(values: number[]): string {
  if (values.length === 0) return 'no samples'
  const sorted = [...values].sort((a, b) => a - b)
  return `median ${quantile(sorted, 0.5).toFixed(1)} ms, p95 ${quantile(sorted, 0.95).toFixed(1)} ms, max ${sorted[sorted.length - 1].toFixed(1)} ms (n=${sorted.length})`
}

/** Prints a step's timings, and their ratio to the baseline step's where one is given. */
export function report(what: string, t: Timings, against?: Timings): void {
  console.log(`[bench] ${what} → painted frame, work: ${stats(t.work)}`)
  console.log(`[bench] ${what} → painted frame, wall: ${stats(t.wall)}`)
  if (against && against.work.length > 0 && t.work.length > 0) {
    const r = (q: number) => (quantile(t.work, q) / quantile(against.work, q)).toFixed(2)
    console.log(`[bench] ${what}, work as a ratio to the baseline step: median ${r(0.5)}×, p95 ${r(0.95)}×`)
  }
}

/** What a cashier types: words of item names and skus, letter by letter, cleared between words. */
const WORDS = ['basmati', 'sugar', 'sku-123', 'oil 1l', 'tea', 'soap', 'rice 5kg', 'sku-6400', 'biscuit', 'atta', 'dal', 'ghee', 'masala', '#4242', 'salt']

/**
 * Types the words into the field letter by letter until 200 letters are typed, clearing it between
 * words; the clearing is left out of the timings. The field has the focus.
 */
export async function typeWords(page: BenchPage, field: string): Promise<void> {
  let typed = 0
  for (let w = 0; typed < KEYSTROKES; w += 1) {
    await probeSwitch(page, false)
    await page.fill(field, '')
    await quiet(page)
    await probeSwitch(page, true)
    for (const ch of WORDS[w % WORDS.length]) {
      if (typed === KEYSTROKES) break
      await page.typeKey(ch)
      typed += 1
      // a person's pace, so that each keystroke gets its own frame
      await page.pause(30)
    }
  }
}

/** `count` clicks at a person's pace, each on the `i % spread`-th element that matches. */
export async function clicks(page: BenchPage, selector: string, count: number, spread: number): Promise<void> {
  for (let i = 0; i < count; i += 1) {
    await page.click(selector, i % spread)
    await page.pause(30)
  }
}

export interface Baseline {
  keystroke: Timings
  click: Timings
}

const BARE = '<input aria-label="bare" style="width: 20rem"> <button type="button">bare</button>'

// The same steps in a page of one text field and one button with no handlers: what the engine alone
// costs on this machine, so that the POS figures can be read as the page's own work above it.
export async function baselineSteps(page: BenchPage, hooks: StepHooks = {}): Promise<Baseline> {
  await page.bare(BARE)
  await page.click('input', 0)
  const keystroke = await probed(page, 'baseline-keystroke', () => typeWords(page, 'input'), hooks)
  report('baseline: keystroke in a bare text field', keystroke)
  const click = await probed(page, 'baseline-click', () => clicks(page, 'button', KEYSTROKES, 1), hooks)
  report('baseline: click on a bare button', click)
  return { keystroke, click }
}

export const SEARCH = '[data-testid="pos-search"]'
export const CARD_BUTTON = '[data-testid="pos-card"] .pos-card-main'

/** The search keystrokes on the POS page, already open. */
export async function searchStep(page: BenchPage, baseline: Baseline | undefined, hooks: StepHooks = {}): Promise<void> {
  await page.click(SEARCH, 0)
  report('search keystroke', await probed(page, 'search', () => typeWords(page, SEARCH), hooks), baseline?.keystroke)
}

/**
 * Fills the cart to `lines` lines: each sku typed and Enter (an exact sku adds the item; one out of
 * stock is passed over). A small catalogue may not hold enough sellable skus from 101 on: the cart
 * then takes what there is.
 */
export async function fillCart(page: BenchPage, items: number, lines: number): Promise<void> {
  const cartLines = () => page.run(() => Number(document.querySelector('[data-testid="pos-cart"]')?.getAttribute('data-lines') ?? 0), null)
  await page.click(SEARCH, 0)
  for (let sku = 101; sku <= items && (await cartLines()) < lines; sku += 1) {
    await page.fill(SEARCH, `SKU-${String(sku).padStart(5, '0')}`)
    await page.pressKey('Enter')
  }
  console.log(`[bench] cart lines: ${await cartLines()}`)
  await page.fill(SEARCH, '')
}

/** Clicks on the first cards of the grid, each adding its item to a long cart. */
export async function addStep(page: BenchPage, lines: number, baseline: Baseline | undefined, hooks: StepHooks = {}): Promise<void> {
  const adds = await probed(page, 'add', () => clicks(page, CARD_BUTTON, KEYSTROKES, 10), hooks)
  report(`add item (${lines}+ lines, click)`, adds, baseline?.click)
}

export interface ReadyTimes {
  /** Navigation start to the first card, by the page's clock. */
  ready: number
  /** Navigation start to the whole catalogue indexed. */
  complete: number
}

/**
 * Opens the POS page and waits, by the page's own clock from navigation start, for the first card and
 * the whole catalogue; `afterOpen` runs as soon as the page is there (going offline).
 */
export async function openPos(page: BenchPage, afterOpen?: () => Promise<unknown>): Promise<ReadyTimes> {
  await page.open('/pos')
  await afterOpen?.()
  const waitFor = (what: 'card' | 'complete') =>
    page.run(
      (w) =>
        new Promise<number>((resolve, reject) => {
          const until = performance.now() + 300_000
          const met = () =>
            w === 'card'
              ? document.querySelector('[data-testid="pos-card"]') !== null
              : document.querySelector('[data-testid="pos-products"]')?.getAttribute('aria-busy') === 'false'
          const poll = () => {
            if (met()) resolve(performance.now())
            else if (performance.now() > until) reject(new Error(`POS page: no ${w} after 5 minutes`))
            else requestAnimationFrame(poll)
          }
          poll()
        }),
      what,
    )
  const ready = await waitFor('card')
  const complete = await waitFor('complete')
  return { ready, complete }
}
