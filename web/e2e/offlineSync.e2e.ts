import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import { mkdtempSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import type { Page, Request, Route } from 'playwright-core'
import { signIn, storedItem } from './harness/appPage'
import type { BrowserSession } from './harness/browser'
import type { BridgeProcess } from './harness/bridgeProcess'
import { deleteRecord, editRecord } from './harness/demoService'
import { desktopSkipReason, openDesktopSession } from './harness/desktopSession'
import { tmpRoot } from './harness/paths'
import { freeLoopbackPort } from './harness/ports'
import { startService } from './harness/service'
import type { RunningService } from './harness/service'
import { serveStatic } from './harness/staticServer'
import { retargetBuild } from './harness/webBuild'

// Desktop mode against a service of this file's own, kept in a database file so that it can be
// stopped, killed and started again; the page is served from a static server that stays up.

const RESOURCES = ['sales/invoices', 'purchase/invoices', 'master/parties', 'master/items'] as const
const TENANT = 1
// A first sync of the demo seed through the real store takes a while on a loaded machine.
const LONG = 300_000

const skipReason = desktopSkipReason()
if (skipReason) console.warn(`[e2e] skipping offline sync tests: ${skipReason}`)

/** First day of the previous April-to-March year, from the local date. */
function expectedFloor(): string {
  const now = new Date()
  const startYear = now.getMonth() >= 3 ? now.getFullYear() : now.getFullYear() - 1
  return `${startYear - 1}-04-01`
}

interface SyncRequest {
  resource: string
  params: Record<string, string>
  ids: number[]
}

interface Fixture {
  browser: BrowserSession
  bridge: BridgeProcess
  page: Page
  service: RunningService | null
  port: number
  dist: string
  dbDir: string
  site: { origin: string; close(): Promise<void> }
  syncRequests: SyncRequest[]
  /** Sync requests that got no answer (the service was down). */
  failedSync: string[]
  restart(): Promise<void>
  stop(): Promise<void>
  close(): Promise<void>
}

async function openFixture(): Promise<Fixture> {
  const port = await freeLoopbackPort()
  const origin = `http://127.0.0.1:${port}`
  const dist = mkdtempSync(join(tmpRoot, 'dist-sync-'))
  retargetBuild(inject('distDir'), new URL(inject('apiUrl')).origin, origin, dist)
  const dbDir = mkdtempSync(join(tmpRoot, 'service-db-'))
  const serviceArgs = ['--db', join(dbDir, 'demo.db')]
  const site = await serveStatic(dist)
  const desktop = await openDesktopSession(site.origin, { signedOut: true })
  const { browser, bridge, page } = desktop
  const syncRequests: SyncRequest[] = []
  const failedSync: string[] = []
  // The sync's own warnings help when a run does not finish.
  page.on('console', (message) => {
    if (message.type() === 'warning' || message.type() === 'error') console.warn(`[page] ${message.text()}`)
  })
  page.on('requestfailed', (request) => {
    const url = new URL(request.url())
    if (url.pathname.startsWith('/api/') && (url.searchParams.has('updated_since') || url.pathname === '/api/sync/deletions')) {
      failedSync.push(url.pathname.slice('/api/'.length))
    }
  })
  // Every sync page the page receives: the resource, its parameters and the ids it carried.
  page.on('response', (response) => {
    const url = new URL(response.url())
    if (response.request().method() !== 'GET' || !url.pathname.startsWith('/api/')) return
    const resource = url.pathname.slice('/api/'.length)
    const params = Object.fromEntries(url.searchParams)
    const isSync = resource === 'sync/deletions' || (RESOURCES.includes(resource as (typeof RESOURCES)[number]) && 'updated_since' in params)
    if (!isSync) return
    const entry: SyncRequest = { resource, params, ids: [] }
    syncRequests.push(entry)
    void response
      .json()
      .then((body: { data: unknown }) => {
        const rows = (Array.isArray(body.data) ? body.data : (body.data as { data: unknown[] }).data) as Array<{ id: number }>
        entry.ids = rows.map((r) => r.id)
      })
      .catch(() => undefined)
  })
  const fixture: Fixture = {
    browser,
    bridge,
    page,
    service: await startService(port, dist, serviceArgs),
    port,
    dist,
    dbDir,
    site,
    syncRequests,
    failedSync,
    async restart() {
      fixture.service = await startService(port, dist, serviceArgs)
    },
    async stop() {
      await fixture.service?.stop()
      fixture.service = null
    },
    async close() {
      await desktop.close()
      await fixture.stop()
      await site.close()
      rmSync(dist, { recursive: true, force: true })
      rmSync(dbDir, { recursive: true, force: true })
    },
  }
  return fixture
}

async function hostCall<T>(bridge: BridgeProcess, cmd: string, args: Record<string, unknown>): Promise<T> {
  const reply = await bridge.call(cmd, args)
  if ('err' in reply) throw new Error(`${cmd}: ${reply.err}`)
  return reply.ok as T
}

type Meta = { lastUpdatedAt: string | null; lastId: number | null; seededFyFloor: string | null; lastSyncedAt: string | null }

const metaOf = (f: Fixture, resource: string) => hostCall<Meta | null>(f.bridge, 'store_meta_get', { tenantId: TENANT, resource })
const storedTotal = async (f: Fixture, resource: string, spec: Record<string, unknown> = {}): Promise<number> =>
  (await hostCall<{ total: number }>(f.bridge, 'store_query', { tenantId: TENANT, resource, spec: { perPage: 1, ...spec } })).total
const storedRecord = (f: Fixture, resource: string, id: number) => hostCall<Record<string, unknown> | null>(f.bridge, 'store_get', { tenantId: TENANT, resource, id })

/** Every stored id of a resource (soft-deleted rows included), page by page. */
async function storedIds(f: Fixture, resource: string): Promise<number[]> {
  const ids: number[] = []
  for (let page = 1; ; page++) {
    const answer = await hostCall<{ data: Array<{ id: number }> }>(f.bridge, 'store_query', { tenantId: TENANT, resource, spec: { page, perPage: 1000, sortBy: 'id', sortOrder: 'asc', includeDeleted: true } })
    ids.push(...answer.data.map((r) => r.id))
    if (answer.data.length < 1000) return ids
  }
}

/** The server's answer to a list, with the signed-in page's token. */
async function serverList(f: Fixture, resource: string, params: Record<string, string | number>): Promise<{ data: Array<{ id: number }>; total: number }> {
  const token = await storedItem(f.page, 'auth_token')
  const query = new URLSearchParams(Object.entries(params).map(([k, v]) => [k, String(v)]))
  const response = await fetch(`http://127.0.0.1:${f.port}/api/${resource}?${query}`, {
    headers: { Authorization: `Bearer ${token}`, 'X-Tenant-ID': String(TENANT), Accept: 'application/json' },
  })
  if (!response.ok) throw new Error(`${resource} answered ${response.status}`)
  return ((await response.json()) as { data: { data: Array<{ id: number }>; total: number } }).data
}

async function serverIds(f: Fixture, resource: string, params: Record<string, string | number>): Promise<number[]> {
  const ids: number[] = []
  for (let page = 1; ; page++) {
    const answer = await serverList(f, resource, { ...params, page, per_page: 1000, sort_by: 'id', sort_order: 'asc' })
    ids.push(...answer.data.map((r) => r.id))
    if (answer.data.length < 1000) return ids.sort((a, b) => a - b)
  }
}

const badge = (page: Page) => page.getByTestId('sync-status')

/** Loads the app (the local session starts and runs the sync once) and waits for that run to end. */
async function openAndSync(f: Fixture): Promise<void> {
  await f.page.goto(`${f.site.origin}/`)
  await f.page.getByTestId('signed-in-as').waitFor()
  await badge(f.page).getByText('Synced just now').waitFor({ timeout: LONG - 30_000 })
}

async function navigate(page: Page, path: string): Promise<void> {
  // In-app navigation, as a menu click does it: the router resolves the address, no page load.
  await page.evaluate((to) => {
    history.pushState(history.state, '', to)
    dispatchEvent(new PopStateEvent('popstate', { state: history.state }))
  }, path)
}

const rowsTable = (page: Page) => page.getByTestId('rows-table')

/** The text of a form field: an input's value, else what the element shows. */
const fieldText = (page: Page, selector: string): Promise<string> =>
  page.locator(selector).evaluate((el) => (el instanceof HTMLInputElement ? el.value : (el.textContent ?? '')).trim())

/** What the sales invoice form shows of its invoice: party, warehouse, lines and totals. */
async function invoiceShown(page: Page) {
  const form = page.getByTestId('invoice-form')
  return {
    customer: await fieldText(page, '#inv-customer'),
    warehouse: await fieldText(page, '#inv-warehouse'),
    lines: await form.getByTestId('invoice-line-gross').allInnerTexts(),
    subtotal: await form.getByTestId('invoice-subtotal').innerText(),
    tax: await form.getByTestId('invoice-tax').innerText(),
    net: await form.getByTestId('invoice-net').innerText(),
  }
}

/** The same of the purchase bill form. */
async function billShown(page: Page) {
  const form = page.getByTestId('purchase-bill-form')
  return {
    vendor: await fieldText(page, '#bill-vendor'),
    warehouse: await fieldText(page, '#bill-warehouse'),
    lines: await form.locator('[data-testid^="bill-line-gross-"]').allInnerTexts(),
    subtotal: await form.getByTestId('bill-subtotal').innerText(),
    tax: await form.getByTestId('bill-tax').innerText(),
    net: await form.getByTestId('bill-net').innerText(),
  }
}

// The forms' start-up answers kept in the store when a form was opened online.
const INVOICE_FORM_ANSWERS = ['sales/invoices/options', 'master/items/options', 'master/payment-methods?context=invoice']
const BILL_FORM_ANSWERS = ['purchase/invoices/options', 'master/items/options', 'master/payment-methods?context=invoice']

describe.skipIf(skipReason !== null)('offline sync (desktop mode)', { timeout: LONG }, () => {
  let f: Fixture
  const floor = expectedFloor()

  beforeAll(async () => {
    f = await openFixture()
  })
  afterAll(async () => {
    await f?.close()
  })

  it('the first run seeds every resource, invoices from the financial-year floor on, and stores a cursor per resource', async () => {
    await signIn(f.page, f.site.origin)
    await badge(f.page).getByText('Synced just now').waitFor({ timeout: LONG - 30_000 })

    for (const resource of RESOURCES) {
      const meta = await metaOf(f, resource)
      expect(meta, resource).toMatchObject({ lastUpdatedAt: expect.any(String), lastId: expect.any(Number), seededFyFloor: floor })
      const firstRequest = f.syncRequests.find((r) => r.resource === resource)
      expect(firstRequest?.params).toMatchObject({ updated_since: '1970-01-01 00:00:00', updated_since_id: '0', date_from: floor, per_page: '500', show_deleted: '1' })
    }
    const all = await serverList(f, 'sales/invoices', { per_page: 1 })
    const fromFloor = await serverList(f, 'sales/invoices', { per_page: 1, date_from: floor })
    expect(fromFloor.total).toBeLessThan(all.total)
    expect(await storedTotal(f, 'sales/invoices')).toBe(fromFloor.total)
    expect(await storedTotal(f, 'sales/invoices', { docDateTo: `${Number(floor.slice(0, 4))}-03-31` })).toBe(0)
    for (const resource of ['master/parties', 'master/items']) {
      expect(await storedTotal(f, resource), resource).toBe((await serverList(f, resource, { per_page: 1 })).total)
    }
  })

  let changedParty = 0

  it('a later run fetches only what changed on the server, and applies deletions', async () => {
    // The newest party, so that the first page of the cached list (newest first) shows it.
    changedParty = (await serverList(f, 'master/parties', { per_page: 1, sort_by: 'id', sort_order: 'desc' })).data[0].id
    await editRecord(f.service!.origin, 'master/parties', changedParty, { name: 'Changed On Server' })
    const items = await serverList(f, 'master/items', { per_page: 2, sort_by: 'id', sort_order: 'asc' })
    const [softGone, hardGone] = items.data.map((r) => r.id)
    expect(await storedRecord(f, 'master/items', hardGone)).not.toBeNull()
    await deleteRecord(f.service!.origin, 'master/items', softGone, false)
    await deleteRecord(f.service!.origin, 'master/items', hardGone, true)
    const cursors = Object.fromEntries(await Promise.all(RESOURCES.map(async (r) => [r, await metaOf(f, r)] as const)))

    f.syncRequests.length = 0
    await openAndSync(f)

    // One request per resource from its cursor, without the floor, and one of the deletions feed.
    expect(f.syncRequests.map((r) => r.resource)).toEqual([...RESOURCES, 'sync/deletions'])
    for (const request of f.syncRequests.slice(0, 4)) {
      const cursor = cursors[request.resource]!
      expect(request.params).toEqual({ per_page: '500', show_deleted: '1', updated_since: cursor.lastUpdatedAt, updated_since_id: String(cursor.lastId) })
    }
    await expect.poll(() => f.syncRequests.find((r) => r.resource === 'sync/deletions')?.ids.length).toBeGreaterThan(0)
    const fetched = Object.fromEntries(f.syncRequests.map((r) => [r.resource, [...r.ids].sort((a, b) => a - b)]))
    expect(fetched).toEqual({
      'sales/invoices': [],
      'purchase/invoices': [],
      'master/parties': [changedParty],
      'master/items': [softGone],
      'sync/deletions': expect.any(Array),
    })
    expect(await storedRecord(f, 'master/parties', changedParty)).toMatchObject({ name: 'Changed On Server' })
    expect(await storedRecord(f, 'master/items', softGone)).toBeNull()
    expect(await storedRecord(f, 'master/items', hardGone)).toBeNull()
    expect(await metaOf(f, '__deletions__')).toMatchObject({ lastUpdatedAt: expect.any(String), lastId: expect.any(Number) })
  })

  it('with the service stopped, lists and a single record open from the store and the badge says so', async () => {
    // The first invoice of the cached list's first page.
    type StoredDoc = { id: number; invoice_number: string; items: unknown[] }
    const top = await hostCall<{ data: StoredDoc[] }>(f.bridge, 'store_query', { tenantId: TENANT, resource: 'sales/invoices', spec: { perPage: 1 } })
    const invoice = top.data[0]
    const bill = (await hostCall<{ data: StoredDoc[] }>(f.bridge, 'store_query', { tenantId: TENANT, resource: 'purchase/invoices', spec: { perPage: 1 } })).data[0]
    const party = (await hostCall<{ data: Array<{ id: number; name: string }> }>(f.bridge, 'store_query', { tenantId: TENANT, resource: 'master/parties', spec: { perPage: 1 } })).data[0]

    // The invoice and the bill opened once online, so that their forms' answers are kept.
    // The forms read up to 500 items; offline through the bridge from the store, slowly on a loaded machine.
    const FORM_WAIT = { timeout: 30_000 }
    expect([invoice.items.length, bill.items.length]).not.toContain(0)
    await navigate(f.page, `/sales/invoices/${invoice.id}/edit`)
    await expect.poll(async () => (await invoiceShown(f.page)).lines.length, FORM_WAIT).toBe(invoice.items.length)
    await expect.poll(async () => (await invoiceShown(f.page)).customer).not.toBe('')
    const invoiceOnline = await invoiceShown(f.page)
    await navigate(f.page, `/purchase/invoices/${bill.id}/edit`)
    await expect.poll(async () => (await billShown(f.page)).lines.length, FORM_WAIT).toBe(bill.items.length)
    await expect.poll(async () => (await billShown(f.page)).vendor).not.toBe('')
    const billOnline = await billShown(f.page)
    for (const answer of new Set([...INVOICE_FORM_ANSWERS, ...BILL_FORM_ANSWERS])) {
      await expect.poll(() => storedRecord(f, answer, 1), { message: answer }).not.toBeNull()
    }
    await f.stop()
    await f.page.goto(`${f.site.origin}/master/parties`)
    await badge(f.page).getByText('Offline · local data').waitFor()
    await rowsTable(f.page).getByText('Changed On Server').waitFor()

    // The first item of the cached list (newest first).
    const topItem = await hostCall<{ data: Array<{ name: string }> }>(f.bridge, 'store_query', { tenantId: TENANT, resource: 'master/items', spec: { perPage: 1 } })
    await navigate(f.page, '/inventory/items')
    await rowsTable(f.page).getByText(topItem.data[0].name, { exact: true }).waitFor()

    await navigate(f.page, '/sales/invoices')
    await rowsTable(f.page).getByText(String(invoice.invoice_number)).waitFor()
    // The second cached page of the list.
    await f.page.locator('.p-paginator-page', { hasText: /^2$/ }).click()
    await expect.poll(() => rowsTable(f.page).getByText(String(invoice.invoice_number)).count()).toBe(0)

    // One record through the party form.
    await navigate(f.page, `/master/parties/${party.id}/edit`)
    await expect.poll(() => f.page.locator('#party-name').inputValue()).toBe(party.name)
    await badge(f.page).getByText('Offline · local data').waitFor()

    // The invoice and the bill open in their forms as they did online.
    await navigate(f.page, `/sales/invoices/${invoice.id}/edit`)
    await expect.poll(() => invoiceShown(f.page), FORM_WAIT).toEqual(invoiceOnline)
    expect(invoiceOnline.warehouse).not.toBe('')
    // Saving fails plainly and leaves the form as it was.
    await f.page.getByTestId('invoice-save').click()
    await f.page.getByText('The server could not be reached. Your entries stay on the form; save again once the connection is back.').waitFor()
    expect(await invoiceShown(f.page)).toEqual(invoiceOnline)
    expect(new URL(f.page.url()).pathname).toBe(`/sales/invoices/${invoice.id}/edit`)

    await navigate(f.page, `/purchase/invoices/${bill.id}/edit`)
    await expect.poll(() => billShown(f.page), FORM_WAIT).toEqual(billOnline)
    expect(billOnline.warehouse).not.toBe('')
  })

  it('with the service back, the next run resumes from the stored cursors', async () => {
    const cursors = Object.fromEntries(await Promise.all(RESOURCES.map(async (r) => [r, await metaOf(f, r)] as const)))
    await f.restart()
    f.syncRequests.length = 0
    await openAndSync(f)
    for (const resource of RESOURCES) {
      const request = f.syncRequests.find((r) => r.resource === resource)
      expect(request?.params, resource).toEqual({
        per_page: '500',
        show_deleted: '1',
        updated_since: cursors[resource]!.lastUpdatedAt,
        updated_since_id: String(cursors[resource]!.lastId),
      })
    }
  })
})

describe.skipIf(skipReason !== null)('a run interrupted mid-resource (desktop mode)', { timeout: LONG }, () => {
  let f: Fixture

  beforeAll(async () => {
    f = await openFixture()
  })
  afterAll(async () => {
    await f?.close()
  })

  it('resumes at the last stored page: no page skipped, none stored twice', async () => {
    const PAGES_BEFORE_KILL = 2
    let invoicePages = 0
    let killed: Promise<void> | null = null
    // The service dies after serving two pages of sales invoices; the third request meets a closed port.
    const invoicePulls = (url: URL) => url.pathname === '/api/sales/invoices' && url.searchParams.has('updated_since')
    await f.page.route(invoicePulls, async (route: Route, request: Request) => {
      if (request.method() === 'GET') {
        invoicePages += 1
        if (invoicePages === PAGES_BEFORE_KILL + 1) {
          killed = f.stop()
          await killed
        }
      }
      await route.continue()
    })
    await signIn(f.page, f.site.origin)
    // The run goes on with the other resources and ends with the deletions feed, all unanswered.
    await expect.poll(() => f.failedSync.includes('sync/deletions'), { timeout: LONG - 30_000 }).toBe(true)
    expect(killed).not.toBeNull()
    await badge(f.page).getByText('Offline · local data').waitFor()

    const served = f.syncRequests.filter((r) => r.resource === 'sales/invoices')
    expect(served).toHaveLength(PAGES_BEFORE_KILL)
    await expect.poll(() => served.map((r) => r.ids.length)).toEqual([500, 500])
    const afterKill = await metaOf(f, 'sales/invoices')
    expect(afterKill?.lastId).toBe(served[1].ids[499])
    expect(await storedTotal(f, 'sales/invoices', { includeDeleted: true })).toBe(1000)

    await f.page.unroute(invoicePulls)
    await f.restart()
    await openAndSync(f)

    // The pull goes on from the cursor of the last stored page; with a cursor it is no longer a first pull.
    const resumed = f.syncRequests.filter((r) => r.resource === 'sales/invoices').slice(PAGES_BEFORE_KILL)
    expect(resumed[0].params).toEqual({ per_page: '500', show_deleted: '1', updated_since: afterKill?.lastUpdatedAt, updated_since_id: String(afterKill?.lastId) })
    await expect.poll(() => f.syncRequests.filter((r) => r.resource === 'sales/invoices').every((r) => r.ids.length > 0 || r === resumed.at(-1))).toBe(true)
    const pulled = f.syncRequests.filter((r) => r.resource === 'sales/invoices').flatMap((r) => r.ids)
    expect(new Set(pulled).size).toBe(pulled.length)
    const stored = await storedIds(f, 'sales/invoices')
    expect([...pulled].sort((a, b) => a - b)).toEqual(stored)
    // Everything the server holds from the floor on is stored, and so is every change after the cursor.
    const fromFloor = await serverIds(f, 'sales/invoices', { date_from: String(afterKill?.seededFyFloor), show_deleted: 1 })
    const changedSince = await serverIds(f, 'sales/invoices', { show_deleted: 1, updated_since: String(afterKill?.lastUpdatedAt), updated_since_id: String(afterKill?.lastId) })
    const firstPages = served.flatMap((r) => r.ids)
    expect(stored).toEqual([...new Set([...firstPages, ...changedSince])].sort((a, b) => a - b))
    expect(fromFloor.every((id) => stored.includes(id))).toBe(true)
  })
})
