// The POS page with a large catalogue, in Chromium through Playwright: keystroke-to-painted-frame in
// the product search, cart changes with 200 lines, and page-ready with and without the cached options.
// Run from web/:  MEROVA_BRIDGE=/path/to/merova-bridge dbus-run-session -- npm run bench:pos
// Scale with POS_BENCH_ITEMS (default 65000); POS_BENCH_DESKTOP=0 leaves out the desktop page-ready runs.
// Not part of any test run.
import { afterAll, beforeAll, it } from 'vitest'
import type { Page } from 'playwright-core'
import { signIn } from '@e2e/harness/appPage'
import { launchBrowser } from '@e2e/harness/browser'
import type { BrowserSession } from '@e2e/harness/browser'
import { bridgeAvailable } from '@e2e/harness/paths'
import { openDesktopSession } from '@e2e/harness/desktopSession'
import { startSeededService } from '@e2e/harness/benchService'
import type { SeededService } from '@e2e/harness/benchService'

const ITEMS = Number(process.env.POS_BENCH_ITEMS ?? 65_000)
const KEYSTROKES = 200
const CART_LINES = 200
const CART_OPS = 60

let seeded: SeededService
let origin: string

beforeAll(async () => {
  seeded = await startSeededService('small', ITEMS)
  origin = seeded.origin
})

afterAll(async () => {
  await seeded?.close()
})

// In the page: every key press or click records its time, and the time once the frame after it has
// painted (a task posted from the next animation frame runs after that frame's paint).
const PROBE = () => {
  const w = window as unknown as { __posProbe: { work: number[]; frame: number[] } }
  w.__posProbe = { work: [], frame: [] }
  const mark = () => {
    const start = performance.now()
    const channel = new MessageChannel()
    channel.port1.onmessage = () => w.__posProbe.work.push(performance.now() - start)
    channel.port2.postMessage(0)
    requestAnimationFrame(() => {
      const after = new MessageChannel()
      after.port1.onmessage = () => w.__posProbe.frame.push(performance.now() - start)
      after.port2.postMessage(0)
    })
  }
  window.addEventListener('keydown', mark, { capture: true })
  window.addEventListener('mousedown', mark, { capture: true })
}

async function probe(page: Page, action: () => Promise<void>): Promise<{ work: number[]; frame: number[] }> {
  await page.evaluate(PROBE)
  await action()
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))))
  return page.evaluate(() => (window as unknown as { __posProbe: { work: number[]; frame: number[] } }).__posProbe)
}

function stats(values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b)
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]
  return `median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${sorted[sorted.length - 1].toFixed(1)} ms (n=${sorted.length})`
}

/** Navigation to the grid's first card, by the page's own clock (from navigation start). */
async function pageReady(page: Page): Promise<number> {
  await page.goto(`${origin}/pos`)
  await page.waitForFunction(() => document.querySelector('[data-testid="pos-card"]') !== null, null, { timeout: 300_000, polling: 'raf' })
  return page.evaluate(() => performance.now())
}

/** What a cashier types: words of item names and skus, letter by letter, cleared between words. */
const WORDS = ['basmati', 'sugar', 'sku-123', 'oil 1l', 'tea', 'soap', 'rice 5kg', 'sku-6400', 'biscuit', 'atta', 'dal', 'ghee', 'masala', '#4242', 'salt']

it('POS page with a large catalogue', async () => {
  const browser: BrowserSession = await launchBrowser()
  try {
    const page = await browser.context.newPage()
    await page.setViewportSize({ width: 1366, height: 768 })
    await signIn(page, origin)
    const ready: number[] = []
    for (let i = 0; i < 2; i += 1) ready.push(await pageReady(page))
    console.log(`[bench] page ready (browser, options from the server): ${ready.map((ms) => ms.toFixed(0)).join(' / ')} ms`)

    const search = page.getByTestId('pos-search')
    await search.click()
    let typed = 0
    const keys = await probe(page, async () => {
      for (let w = 0; typed < KEYSTROKES; w += 1) {
        const word = WORDS[w % WORDS.length]
        await search.fill('')
        for (const ch of word) {
          if (typed === KEYSTROKES) break
          await page.keyboard.type(ch, { delay: 0 })
          typed += 1
          // a person's pace, so that each keystroke gets its own frame
          await page.waitForTimeout(30)
        }
      }
    })
    console.log(`[bench] search keystroke → painted frame: ${stats(keys.frame)}`)
    console.log(`[bench] search keystroke → grid updated (task after): ${stats(keys.work)}`)

    // 200 lines: each sku typed and Enter (an exact sku adds the item).
    await search.fill('')
    for (let i = 1; i <= CART_LINES; i += 1) {
      await search.fill(`SKU-${String(i + 100).padStart(5, '0')}`)
      await search.press('Enter')
    }
    const lines = await page.getByTestId("pos-cart").getAttribute("data-lines")
    console.log(`[bench] cart lines: ${lines}`)
    await search.fill('')

    const cards = page.getByTestId('pos-card').locator('.pos-card-main')
    const adds = await probe(page, async () => {
      for (let i = 0; i < CART_OPS; i += 1) {
        await cards.nth(i % 10).click()
        await page.waitForTimeout(30)
      }
    })
    console.log(`[bench] add item (200 lines) → painted frame: ${stats(adds.frame)}`)

    const qtyFields = page.getByTestId('pos-line-qty')
    const qtys = await probe(page, async () => {
      for (let i = 0; i < CART_OPS; i += 1) {
        const field = qtyFields.nth(i % 6)
        await field.fill(String(1 + (i % 2)))
        await field.press('Enter')
        await page.waitForTimeout(30)
      }
    })
    // Enter commits the field (the change event), so the Enter key press is the change being timed.
    console.log(`[bench] change quantity (200 lines) → painted frame: ${stats(qtys.frame)} (includes the typing keys)`)

    const discount = page.getByTestId('pos-discount').locator('input')
    await discount.click()
    const discounts = await probe(page, async () => {
      for (let i = 0; i < CART_OPS; i += 1) {
        await page.keyboard.press('Backspace')
        await page.keyboard.type(String(1 + (i % 9)))
        await page.waitForTimeout(30)
      }
    })
    console.log(`[bench] discount keystroke (200 lines) → painted frame: ${stats(discounts.frame)}`)
  } finally {
    await browser.close()
  }

  if (process.env.POS_BENCH_DESKTOP === '0') return
  if (!bridgeAvailable()) {
    console.log('[bench] merova-bridge not found: page ready from the cached options not measured')
    return
  }
  const session = await openDesktopSession(origin)
  try {
    const page = session.page
    await page.setViewportSize({ width: 1366, height: 768 })
    await page.waitForFunction(() => window.__merovaOutboxHook?.outbox.active === true, null, { timeout: 60_000 })
    const online: number[] = []
    for (let i = 0; i < 2; i += 1) online.push(await pageReady(page))
    console.log(`[bench] page ready (desktop, options from the server, written to the store): ${online.map((ms) => ms.toFixed(0)).join(' / ')} ms`)
    // Offline: the page starts from the options kept in the local store.
    await fetch(`${origin}/__test__/down`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ mode: 'drop' }) })
    const cached: number[] = []
    try {
      for (let i = 0; i < 2; i += 1) {
        await page.goto(`${origin}/pos`)
        await page.evaluate(() => window.dispatchEvent(new Event('offline')))
        await page.waitForFunction(() => document.querySelector('[data-testid="pos-card"]') !== null, null, { timeout: 300_000, polling: 'raf' })
        cached.push(await page.evaluate(() => performance.now()))
      }
      console.log(`[bench] page ready (desktop, offline, options from the store): ${cached.map((ms) => ms.toFixed(0)).join(' / ')} ms`)
    } catch (error) {
      console.log(`[bench] page ready from the store not reached: ${String(error).split('\n')[0]}`)
    } finally {
      await fetch(`${origin}/__test__/up`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' })
    }
  } finally {
    await session.close()
  }
})
