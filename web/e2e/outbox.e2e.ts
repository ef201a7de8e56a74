import { afterEach, beforeEach, describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { storedItem } from './harness/appPage'
import type { BridgeProcess } from './harness/bridgeProcess'
import { bringApiUp, clearFaults, dropConnections } from './harness/demoService'
import { desktopSessionEachTest } from './harness/eachTest'
import { serviceAvailable } from './harness/paths'
import { apiAs } from './harness/serviceApi'

// Desktop mode only: the outbox exists inside the desktop host. The POS page is not here yet, so
// sales are captured through the page's own outbox store (exposed in end-to-end builds).

interface Counts {
  pending: number
  failed: number
}

describe('sales outbox (desktop mode)', () => {
  const origin = inject('serviceOrigin')
  let bridge: BridgeProcess
  let page: Page

  const api = (method: string, path: string, body?: unknown) => apiAs(page, origin, method, path, body)
  let item: { id: number; unit_id: number; sale_price: number; name: string }
  let warehouse: number

  /** Captures one sale through the page's outbox; returns its reference and local id. */
  async function capture(marker: string, options: { draft?: boolean; itemId?: number } = {}): Promise<{ localId: string; reference: string }> {
    // After a page load the local session starts once the store is unlocked; a cashier's sale waits for that too.
    await expect.poll(() => page.evaluate(() => window.__merovaOutboxHook!.outbox.active), { timeout: 30_000 }).toBe(true)
    const invoice = {
      warehouse_id: warehouse,
      customer_name: 'Outbox e2e',
      items: [{ item_id: options.itemId ?? item.id, unit_id: item.unit_id, quantity: 1, unit_price: item.sale_price }],
      narration: marker,
      ...(options.draft ? { draft: true } : {}),
    }
    return page.evaluate(
      ([body, total]) =>
        window.__merovaOutboxHook!.outbox.enqueue((reference) => ({
          invoice: body,
          slip: { reference, partyName: 'Outbox e2e', grandTotal: total },
        })),
      [invoice, item.sale_price] as const,
    )
  }

  const counts = () => page.evaluate(() => ({ ...window.__merovaOutboxHook!.outbox.counts }) as Counts)

  beforeEach(async () => {
    if (serviceAvailable()) await clearFaults(origin)
  })
  const session = desktopSessionEachTest(origin)
  beforeEach(async () => {
    ;({ bridge, page } = session)
    await page.waitForFunction(() => window.__merovaOutboxHook !== undefined)
    await expect.poll(async () => {
      const reply = await bridge.call('store_is_unlocked', {})
      return 'ok' in reply ? reply.ok : reply.err
    }).toBe(true)
    await api('PUT', 'admin/settings/inventory', { allow_negative_stock: true })
    const options = await api('GET', 'sales/pos-invoices/options')
    warehouse = (options.warehouses as Array<{ id: number }>)[0].id
    item = (options.items as typeof item[])[0]
  })

  afterEach(async () => {
    if (serviceAvailable()) await clearFaults(origin)
  })

  it('captures three sales with the service down and drains them when the connection comes back', { timeout: 120_000 }, async () => {
    const marker = `outbox-e2e-${Date.now()}`
    await dropConnections(origin)
    await page.evaluate(() => window.dispatchEvent(new Event('offline')))
    const captured = [await capture(marker), await capture(marker), await capture(marker)]
    for (const sale of captured) expect(sale.reference).toMatch(/^OFF-[0-9A-F]{6}$/)
    expect(await counts()).toEqual({ pending: 3, failed: 0 })

    await bringApiUp(origin)
    // The window's online event runs the health probe; the status turning "up" drains the outbox.
    await page.evaluate(() => window.dispatchEvent(new Event('online')))
    await expect.poll(counts, { timeout: 30_000 }).toEqual({ pending: 0, failed: 0 })

    const synced = await page.evaluate(() => window.__merovaOutboxHook!.outbox.syncedSales())
    const mine = synced.filter((s) => captured.some((c) => c.localId === s.localId))
    expect(mine).toHaveLength(3)
    const list = await api('GET', 'sales/pos-invoices?per_page=100&sort_by=id&sort_order=desc')
    const onServer = (list.data as Array<{ narration: string | null; invoice_number: string }>).filter((i) => i.narration === marker)
    expect(onServer.map((i) => i.invoice_number).sort()).toEqual(mine.map((s) => s.serverInvoiceId).sort())

    await page.goto(`${origin}/pos/day-close`)
    const table = page.getByTestId('day-close-synced')
    await table.waitFor()
    for (const sale of mine) {
      const reference = (sale.payload?.slip.reference ?? '') as string
      await expect.poll(() => table.locator('tr', { hasText: reference }).innerText()).toContain(sale.serverInvoiceId ?? '?')
    }
  })

  it('invoice later: sales become server drafts that Day Close converts; a refused sale is corrected and retried', { timeout: 120_000 }, async () => {
    const marker = `outbox-later-${Date.now()}`
    await page.goto(`${origin}/settings/general?tab=system`)
    await page.getByTestId('outbox-invoice-later-setting').getByRole('switch').click()
    await page.getByText('Invoice later on').waitFor()
    expect(await storedItem(page, 'pos_sync_paused')).toBe('1')

    await capture(marker, { draft: true })
    await capture(marker, { draft: true })
    const bad = await capture(marker, { itemId: 99_999_999 })
    expect(await counts()).toEqual({ pending: 3, failed: 0 })
    // Paused: nothing goes up until "Sync now" (which drains even in invoice-later mode).
    await page.evaluate(() => window.__merovaOutboxHook!.outbox.drain())
    expect(await counts()).toEqual({ pending: 0, failed: 1 })

    await page.goto(`${origin}/pos/day-close`)
    const queued = page.getByTestId('day-close-queued')
    await queued.getByText('Item is required.').waitFor()
    const create = page.getByTestId('day-close-create-invoices')
    await expect.poll(() => create.innerText()).toMatch(/^Create Invoices \(\d+\)$/)
    const draftCount = Number(/\((\d+)\)/.exec(await create.innerText())![1])
    expect(draftCount).toBeGreaterThanOrEqual(2)
    await create.click()
    await page.getByText('Invoices created').waitFor()
    await page.getByText(`${draftCount} of ${draftCount} invoiced.`).waitFor()
    await page.getByText('No uninvoiced sales').waitFor()

    // Correct the refused sale (the POS page's hold_edit does this through updateSale) and retry it.
    await queued.getByRole('button', { name: 'Edit' }).click()
    await page.waitForURL(new RegExp(`/pos\\?hold_edit=${bad.localId}`))
    await page.evaluate(
      ([localId, body]) => window.__merovaOutboxHook!.outbox.updateSale(localId, { invoice: body, slip: { reference: 'kept' } }),
      [bad.localId, { warehouse_id: warehouse, items: [{ item_id: item.id, unit_id: item.unit_id, quantity: 1, unit_price: item.sale_price }], narration: marker }] as const,
    )
    expect(await counts()).toEqual({ pending: 1, failed: 0 })
    await page.goto(`${origin}/pos/day-close`)
    await page.getByTestId('day-close-queued').getByRole('button', { name: 'Retry' }).click()
    await page.getByText('The sale was uploaded to the server.').waitFor()
    expect(await counts()).toEqual({ pending: 0, failed: 0 })
    const synced = await page.evaluate(() => window.__merovaOutboxHook!.outbox.syncedSales())
    expect(synced.find((s) => s.localId === bad.localId)?.serverInvoiceId).toMatch(/\S/)
  })

  it('Day Close asks the server before deleting a sent sale, and a sale the server booked is recorded, not booked twice', { timeout: 120_000 }, async () => {
    const marker = `outbox-lost-${Date.now()}`
    // Invoice later: no drain of its own takes the sales up while the test works.
    await page.evaluate(() => window.__merovaOutboxHook!.outbox.setPaused(true))
    await dropConnections(origin)
    const sent = await capture(marker)
    const never = await capture(marker)
    // An upload of the first goes out and gets no answer.
    await page.evaluate((localId) => window.__merovaOutboxHook!.outbox.retry({ localId }), sent.localId)
    const queuedSales = await page.evaluate(() => window.__merovaOutboxHook!.outbox.list())
    const entry = queuedSales.find((s) => s.localId === sent.localId)!
    // ...but the server had booked it: the same body under the same key, as the lost upload carried.
    await bringApiUp(origin)
    const token = await storedItem(page, 'auth_token')
    const tenant = (JSON.parse((await storedItem(page, 'auth_user')) ?? '{}') as { tenant_id: number }).tenant_id
    const booked = await fetch(`${origin}/api/sales/pos-invoices`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}`, 'X-Tenant-ID': String(tenant), 'Idempotency-Key': entry.idempotencyKey },
      body: JSON.stringify(entry.payload!.invoice),
    })
    const invoiceNo = ((await booked.json()) as { data: { invoice_id: string } }).data.invoice_id

    await page.goto(`${origin}/pos/day-close`)
    const queued = page.getByTestId('day-close-queued')
    const rowOf = (reference: string) => queued.locator('tr', { hasText: reference })
    await rowOf(never.reference).getByRole('button', { name: 'Delete' }).click()
    const text = page.getByTestId('day-close-queued-delete-text')
    await expect.poll(() => text.innerText()).toContain('The server has no sale under its key, so it will not be invoiced.')
    await page.getByRole('button', { name: 'Cancel' }).click()

    await rowOf(sent.reference).getByRole('button', { name: 'Delete' }).click()
    await expect.poll(() => text.innerText()).toContain(`The server already booked this sale as invoice ${invoiceNo}`)
    await page.getByTestId('day-close-queued-retry-instead').click()
    await page.getByText('The sale was uploaded to the server.').waitFor()
    const synced = await page.evaluate(() => window.__merovaOutboxHook!.outbox.syncedSales())
    expect(synced.find((s) => s.localId === sent.localId)?.serverInvoiceId).toBe(invoiceNo)
    const list = await api('GET', 'sales/pos-invoices?per_page=100&sort_by=id&sort_order=desc')
    expect((list.data as Array<{ narration: string | null }>).filter((i) => i.narration === marker)).toHaveLength(1)
  })

  it('Day Close opened offline says the drafts could not be loaded, and its queue follows the drain', { timeout: 120_000 }, async () => {
    const marker = `outbox-dayclose-${Date.now()}`
    await dropConnections(origin)
    await page.evaluate(() => window.dispatchEvent(new Event('offline')))
    const captured = [await capture(marker), await capture(marker)]
    await page.goto(`${origin}/pos/day-close`)
    const queued = page.getByTestId('day-close-queued')
    for (const sale of captured) await queued.locator('tr', { hasText: sale.reference }).waitFor()
    await expect.poll(() => page.getByTestId('day-close-drafts-empty').innerText()).toContain('Could not load drafts')
    expect(await page.getByText('Everything is invoiced.').count()).toBe(0)

    // The page stays open while the connection returns and the outbox drains.
    await bringApiUp(origin)
    await page.evaluate(() => window.dispatchEvent(new Event('online')))
    await expect.poll(counts, { timeout: 30_000 }).toEqual({ pending: 0, failed: 0 })
    await expect.poll(() => queued.count()).toBe(0)
    const synced = page.getByTestId('day-close-synced')
    for (const sale of captured) await synced.locator('tr', { hasText: sale.reference }).waitFor()
  })
})
