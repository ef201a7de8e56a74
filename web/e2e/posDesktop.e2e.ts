import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { buildReceiptBytes } from '../print/receiptBytes'
import type { ReceiptSlip } from '../print/receiptSlip'
import { SKIP_NO_CUPS, cupsAvailable, startPrivateCups } from './harness/cups'
import type { PrivateCups } from './harness/cups'
import { bringApiUp, clearFaults, dropConnections } from './harness/demoService'
import { emitHostEvent } from './harness/desktop'
import { desktopSkipReason } from './harness/desktopSession'
import { desktopSessionEachTest } from './harness/eachTest'
import { apiAs } from './harness/serviceApi'

// Desktop mode: the POS page with the service stopped captures the sale into the outbox, prints its
// receipt straight to a private CUPS queue, and the drain puts it on the server once the service is back.

const QUEUE = 'PosCounter'
const reason = desktopSkipReason() ?? (cupsAvailable() ? null : SKIP_NO_CUPS)
if (reason) console.warn(`[e2e] skipping the desktop POS tests: ${reason}`)

interface Counts {
  pending: number
  failed: number
}

describe.skipIf(reason !== null)('POS checkout in the desktop app', () => {
  const origin = inject('serviceOrigin')
  let cups: PrivateCups
  let page: Page

  const api = (path: string) => apiAs(page, origin, 'GET', path)

  const counts = () => page.evaluate(() => ({ ...window.__merovaOutboxHook!.outbox.counts }) as Counts)

  beforeAll(async () => {
    cups = await startPrivateCups()
  })

  afterAll(async () => {
    await cups?.stop()
  })

  beforeEach(async () => {
    await clearFaults(origin)
    cups.addQueue(QUEUE, { isDefault: true })
  })
  const session = desktopSessionEachTest(origin, () => ({ bridgeEnv: { CUPS_SERVER: cups.server } }))
  beforeEach(async () => {
    page = session.page
    // Silent printing to the counter's queue, set up as a cashier would on the printer page.
    await emitHostEvent(page, 'menu:printer-settings', null)
    await page.getByTestId('printer-settings').waitFor()
    await page.locator('.p-select').click()
    await page.getByRole('option', { name: QUEUE, exact: true }).click()
    await page.getByRole('button', { name: 'Connect', exact: true }).click()
    await expect.poll(() => page.getByTestId('printer-badge').innerText()).toBe('Connected')
  })

  afterEach(async () => {
    if (reason === null) {
      await clearFaults(origin)
      cups.removeQueue(QUEUE)
    }
  })

  it('sells with the service stopped: OFF- reference, receipt on the queue, on the server once after the drain', { timeout: 180_000 }, async () => {
    const options = await api('sales/pos-invoices/options')
    const item = (options.items as Array<{ sku: string; current_stock: number }>).find((i) => i.current_stock >= 5 && i.sku)!
    const before = Number((await api('sales/pos-invoices?per_page=1')).total)

    await page.goto(`${origin}/pos`)
    await page.getByTestId('pos-card').first().waitFor()
    await expect.poll(() => page.evaluate(() => window.__merovaOutboxHook!.outbox.active), { timeout: 30_000 }).toBe(true)
    expect(await counts()).toEqual({ pending: 0, failed: 0 })

    await dropConnections(origin)
    await page.evaluate(() => window.dispatchEvent(new Event('offline')))
    // The background sync has a request in flight most of the time; its failure may turn "offline" into "outage".
    await expect.poll(() => page.evaluate(() => window.__merovaOutboxHook!.connection.status)).toMatch(/^(offline|outage)$/)

    const search = page.getByTestId('pos-search')
    await search.fill(item.sku)
    await search.press('Enter')
    await expect.poll(() => page.getByTestId('pos-cart-line').count()).toBe(1)
    await page.getByTestId('pos-pay-now').click()
    await page.getByTestId('pos-pay-cash').locator('input').fill('5000')
    await page.getByTestId('pos-pay-cash').locator('input').blur()
    await page.getByTestId('pos-complete').click()
    const reference = await page.getByTestId('pos-completed-id').innerText()
    expect(reference).toMatch(/^OFF-[0-9A-F]{6}$/)
    await page.getByText('Saved (offline)').waitFor()
    expect(await counts()).toEqual({ pending: 1, failed: 0 })

    const [queued] = await page.evaluate(() => window.__merovaOutboxHook!.outbox.list())
    const slip = queued.payload!.slip as unknown as ReceiptSlip
    expect([slip.reference, slip.offline, queued.payload!.invoice.draft]).toEqual([reference, true, false])

    const jobsBefore = cups.jobLog().length
    await page.getByTestId('pos-print-thermal').click()
    const expected = Buffer.from(buildReceiptBytes(slip, 48)).toString('latin1')
    await expect.poll(() => cups.jobLog().subarray(jobsBefore).toString('latin1'), { timeout: 20_000 }).toBe(expected)
    expect(await page.getByTestId('print-preview').count()).toBe(0)

    await bringApiUp(origin)
    await page.evaluate(() => window.dispatchEvent(new Event('online')))
    await expect.poll(counts, { timeout: 30_000 }).toEqual({ pending: 0, failed: 0 })
    // A second drain finds nothing left to send.
    await page.evaluate(() => window.__merovaOutboxHook!.outbox.drain())
    const synced = (await page.evaluate(() => window.__merovaOutboxHook!.outbox.syncedSales())).filter((s) => s.localId === queued.localId)
    expect(synced).toHaveLength(1)
    const number = synced[0].serverInvoiceId
    expect(number).toMatch(/\S/)
    const list = await api('sales/pos-invoices?per_page=20&sort_by=id&sort_order=desc')
    expect(Number(list.total)).toBe(before + 1)
    const onServer = (list.data as Array<{ invoice_number: string; bill_amount: number }>).filter((i) => i.invoice_number === number)
    expect(onServer.map((i) => i.bill_amount)).toEqual([slip.grandTotal])
  })

  it('opens from the kept items and shows what changed on the server since the last opening', { timeout: 240_000 }, async () => {
    const tag = Date.now().toString(36)
    const seeded = ((await api('master/items?per_page=1')).data as Array<Record<string, unknown>>)[0]
    const shape = Object.fromEntries(Object.entries(seeded).filter(([k]) => !['id', 'sku', 'barcode', 'created_at', 'updated_at', 'deleted_at'].includes(k)))
    const create = (letter: string) =>
      apiAs<{ id: number }>(page, origin, 'POST', 'master/items', { ...shape, name: `Kept ${tag} ${letter}`, sku: `KEPT-${tag}-${letter}` })
    const a = await create('A')
    const b = await create('B')

    const search = page.getByTestId('pos-search')
    const opening = async () => {
      await page.goto(`${origin}/pos`)
      await page.getByTestId('pos-card').first().waitFor()
      await expect.poll(() => page.getByTestId('pos-products').getAttribute('aria-busy'), { timeout: 180_000 }).toBe('false')
    }
    const shown = async () => {
      await search.fill(`kept ${tag}`)
      // The grid follows the search text once typing pauses.
      const names = () => page.getByTestId('pos-card').locator('.pos-card-name').allInnerTexts()
      await expect.poll(async () => {
        const shownNow = await names()
        return shownNow.length > 0 && shownNow.every((n) => n.includes(`Kept ${tag}`))
      }).toBe(true)
      return (await names()).sort()
    }

    await opening()
    expect(await shown()).toEqual([`Kept ${tag} A`, `Kept ${tag} B`])

    // Changed on the server while the POS is closed: one renamed, one deleted, one new.
    await page.goto(`${origin}/`)
    await apiAs(page, origin, 'PUT', `master/items/${a.id}`, { name: `Kept ${tag} A renamed` })
    await apiAs(page, origin, 'DELETE', `master/items/${b.id}`)
    await create('C')

    const pulls: Array<{ since: string | null; rows: number }> = []
    page.on('response', async (response) => {
      const url = new URL(response.url())
      if (url.pathname !== '/api/master/items' || !url.searchParams.has('updated_since')) return
      const body = (await response.json().catch(() => null)) as { data?: { data?: unknown[] } } | null
      pulls.push({ since: url.searchParams.get('updated_since'), rows: body?.data?.data?.length ?? -1 })
    })
    const logFrom = session.bridge.log.length
    await opening()
    expect(await shown()).toEqual([`Kept ${tag} A renamed`, `Kept ${tag} C`])
    // The catalogue came from the store; the server gave only the changes after the kept cursor.
    expect(session.bridge.log.slice(logFrom).some((c) => c.cmd === 'store_query' && c.args.resource === 'master/items')).toBe(true)
    expect(pulls.length).toBeGreaterThan(0)
    expect(pulls.every((p) => p.since !== '1970-01-01 00:00:00')).toBe(true)
    expect(pulls.reduce((n, p) => n + p.rows, 0)).toBeLessThan(50)
  })
})
