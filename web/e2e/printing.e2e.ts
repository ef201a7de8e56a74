import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { buildReceiptBytes, buildTestSlipBytes } from '../print/receiptBytes'
import type { ReceiptSlip } from '../print/receiptSlip'
import type { BridgeProcess } from './harness/bridgeProcess'
import { SKIP_NO_CUPS, cupsAvailable, startPrivateCups } from './harness/cups'
import type { PrivateCups } from './harness/cups'
import { emitHostEvent } from './harness/desktop'
import { desktopSkipReason } from './harness/desktopSession'
import { browserPageEachTest, desktopSessionEachTest } from './harness/eachTest'

const QUEUE = 'MerovaReceipt'
const OTHER = 'Kitchen'
const CLOCK = new Date(2026, 11, 16, 16, 5, 0)

function skipReason(): string | null {
  return desktopSkipReason() ?? (cupsAvailable() ? null : SKIP_NO_CUPS)
}

const reason = skipReason()
if (reason) console.warn(`[e2e] skipping receipt printing tests: ${reason}`)

const slip: ReceiptSlip = {
  companyName: 'Asha Stores',
  reference: 'OFF-3F2A9C',
  date: CLOCK.toISOString(),
  partyName: 'Walk-in',
  partyPhone: null,
  lines: [
    { name: 'Chai ₹10 चाय', qty: 2, unitPrice: 10, lineTotal: 20 },
    { name: 'Basmati Rice Premium Long Grain 5kg Bag', qty: 1.5, unitPrice: 120, lineTotal: 180 },
  ],
  subtotal: 200,
  taxTotal: 9.5,
  fare: 0,
  discount: 12,
  roundOff: 0.5,
  grandTotal: 210,
  payments: [{ name: 'Cash', amount: 210 }],
  changeDue: 40,
  lineCount: 2,
  totalQty: 3.5,
  offline: true,
}

describe.skipIf(reason !== null)('receipt printing in the desktop app through a private CUPS queue', () => {
  const origin = inject('serviceOrigin')
  let cups: PrivateCups
  let bridge: BridgeProcess
  let page: Page

  beforeAll(async () => {
    cups = await startPrivateCups()
  })

  afterAll(async () => {
    await cups?.stop()
  })

  beforeEach(async () => {
    cups.addQueue(OTHER, { isDefault: true })
    cups.addQueue(QUEUE)
  })
  const session = desktopSessionEachTest(origin, () => ({
    bridgeEnv: { CUPS_SERVER: cups.server },
    prepare: (p) => p.clock.setFixedTime(CLOCK),
  }))
  beforeEach(() => {
    ;({ bridge, page } = session)
  })

  afterEach(async () => {
    for (const q of [QUEUE, OTHER]) {
      try {
        cups.removeQueue(q)
      } catch {
        // removed by the test
      }
    }
  })

  const panel = () => page.getByTestId('printer-settings')
  const rawJobs = () => bridge.log.filter((c) => c.cmd === 'printer_print_raw')

  async function openPrinterSettings() {
    await emitHostEvent(page, 'menu:printer-settings', null)
    await page.waitForURL((url) => url.pathname === '/settings/printer')
    await panel().waitFor()
  }

  async function connectQueue() {
    await openPrinterSettings()
    await expect.poll(() => page.getByTestId('printer-badge').innerText()).toBe('Not connected')
    await page.locator('.p-select').click()
    await page.getByRole('option', { name: QUEUE, exact: true }).click()
    await page.getByRole('button', { name: 'Connect', exact: true }).click()
    await expect.poll(() => page.getByTestId('printer-badge').innerText()).toBe('Connected')
    expect(await page.getByTestId('printer-label').innerText()).toBe(QUEUE)
  }

  async function printTest(outcome: string) {
    await page.getByRole('button', { name: 'Print test' }).click()
    await page.getByText(outcome).first().waitFor()
  }

  const testSlip = async () => Buffer.from(buildTestSlipBytes(await page.evaluate(() => new Date().toLocaleString()), '80'))

  it('the menu opens the settings page; the chosen queue receives exactly the test slip', async () => {
    await connectQueue()
    await printTest('A test slip was sent to the printer.')
    const expected = await testSlip()
    await expect.poll(() => cups.deviceBytes(QUEUE).toString('latin1'), { timeout: 20_000 }).toBe(expected.toString('latin1'))
    expect(cups.deviceBytes(OTHER)).toHaveLength(0)
    expect(rawJobs().map((c) => c.args.printer)).toEqual([QUEUE])
  })

  it('silent printing sends the receipt with no dialog; switched off, the preview shows the HTML receipt', async () => {
    await connectQueue()
    await page.evaluate((s) => window.__merovaPrintHooks!.printSlip(s), slip)
    const expected = Buffer.from(buildReceiptBytes(slip, 48))
    await expect.poll(() => cups.deviceBytes(QUEUE).toString('latin1'), { timeout: 20_000 }).toBe(expected.toString('latin1'))
    expect(await page.getByTestId('print-preview').count()).toBe(0)

    await page.getByRole('switch').click()
    expect(await page.evaluate(() => localStorage.getItem('pos_print_silent'))).toBe('0')
    await page.evaluate((s) => window.__merovaPrintHooks!.printSlip(s), slip)
    const dialog = page.getByTestId('print-preview')
    await dialog.waitFor()
    expect(await dialog.locator('.p-dialog-title').innerText()).toBe('POS Receipt')
    const receipt = page.frameLocator('iframe[title="Print preview"]')
    await receipt.getByText('Thank you for shopping!').waitFor()
    expect(await receipt.getByText('Chai ₹10 चाय').count()).toBe(1)
    expect(rawJobs()).toHaveLength(1)
  })

  it('a queue that disappears between two prints: the host text and "error", then a reconnect recovers, nothing twice', async () => {
    const logStart = cups.jobLog().length
    const jobsHere = () => cups.jobLog().subarray(logStart).toString('latin1')
    await connectQueue()
    await printTest('A test slip was sent to the printer.')
    const slipBytes = await testSlip()
    await expect.poll(jobsHere, { timeout: 20_000 }).toBe(slipBytes.toString('latin1'))

    cups.removeQueue(QUEUE)
    await printTest('Test failed')
    expect(await page.getByTestId('printer-error').innerText()).toBe(`Could not open printer "${QUEUE}".`)
    expect(await panel().getAttribute('data-status')).toBe('error')

    cups.addQueue(QUEUE)
    await page.goto(`${origin}/`)
    // The menu event is heard once the shell has mounted.
    await page.getByTestId('signed-in-as').waitFor()
    await openPrinterSettings()
    await expect.poll(() => panel().getAttribute('data-status')).toBe('ready')
    await printTest('A test slip was sent to the printer.')
    await expect.poll(jobsHere, { timeout: 20_000 }).toBe(Buffer.concat([slipBytes, slipBytes]).toString('latin1'))
    expect(rawJobs()).toHaveLength(3)
  })
})

describe('HTML printed through the system dialog', () => {
  const origin = inject('serviceOrigin')
  const tab = browserPageEachTest()

  it('runs none of its scripts in the app origin, and still prints', async () => {
    const { page } = tab
    const consoleLines: string[] = []
    page.on('console', (m) => consoleLines.push(m.text()))
    await page.goto(`${origin}/login`)
    await page.waitForFunction(() => window.__merovaPrintHooks !== undefined)
    const seen = await page.evaluate(async () => {
      const app = window as unknown as { leaked?: string }
      const printed: string[] = []
      // The frame's own listeners would be scripts; the app's listener on its window is not.
      new MutationObserver((records) => {
        for (const node of records.flatMap((r) => [...r.addedNodes])) {
          if (node instanceof HTMLIFrameElement) {
            node.addEventListener('load', () => node.contentWindow?.addEventListener('beforeprint', () => printed.push(node.contentDocument?.body.innerText ?? '')))
          }
        }
      }).observe(document.body, { childList: true })
      await window.__merovaPrintHooks!.printHtml(
        '<p>Receipt OFF-3F2A9C</p><img src="/missing.png" onerror="parent.leaked = \'onerror\'"><script>parent.leaked = \'script\'</script>',
      )
      return { leaked: app.leaked ?? null, printed }
    })
    expect(seen).toEqual({ leaked: null, printed: ['Receipt OFF-3F2A9C'] })
    expect(consoleLines.filter((line) => line.includes('print()'))).toEqual([])
  })
})
