// On demand only (bench/outbox/soak.sh): thousands of sales captured offline through the real
// merova-bridge and store, then drained by SOAK_PAGES pages at once (default 2, as two open windows
// would) against the demo service while faults are injected, answers are lost after booking, and
// the bridge is killed and restarted. One sale in DRAFT_EVERY is invoice-later (a server draft).
// Sizes come from SOAK_SALES and SOAK_KILLS.
import { spawn } from 'node:child_process'
import type { ChildProcess } from 'node:child_process'
import { spawnSync } from 'node:child_process'
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { createRequire } from 'node:module'
import { join, resolve } from 'node:path'
import { afterAll, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
// The soak points the raw client at its own service, as the unit tests do.
// eslint-disable-next-line no-restricted-imports
import { apiClient } from '@shell/apiClient'
import { healthUrl } from '@shell/config'
import { useConnectionStore } from '@shell/connection'
import { startLocalSession, stopLocalSession } from '@shell/localSession'
import { pageNavigation } from '@shell/navigation'
import { usePosOutbox } from '@offline/outbox/posOutbox'
import { setSaleUploader } from '@offline/outbox/posOutbox'
import { uploadPosSale, wireSalesOutbox } from '@offline/outbox/salesOutboxWiring'
import { RestartableBridge } from './restartableBridge'

// Run from web/ (bench/outbox/soak.sh does).
const repoRoot = resolve(process.cwd(), '..')
const serviceDir = resolve(repoRoot, 'service')
const bridgeBinary = process.env.MEROVA_BRIDGE ?? resolve(repoRoot, 'build/merova-bridge')
const integrityTool = process.env.MEROVA_STORE_INTEGRITY ?? resolve(repoRoot, 'build/bench/store/store_integrity')

const SALES = Number(process.env.SOAK_SALES ?? 10_000)
const KILLS = Number(process.env.SOAK_KILLS ?? 24)
const PAGES = Number(process.env.SOAK_PAGES ?? 2)
const INVALID_EVERY = 500
const DRAFT_EVERY = 7
const CLIENT_TIMEOUT_MS = 2_000
const HANG_MS = 3_000
const FAULT_RATE = 1 / 12

let seed = Number(process.env.SOAK_SEED ?? 20261216)
function random(): number {
  // xorshift: a repeatable run for a given seed.
  seed ^= seed << 13
  seed ^= seed >>> 17
  seed ^= seed << 5
  return ((seed >>> 0) % 1_000_000) / 1_000_000
}
const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)]
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms))

const tmpRoot = resolve(repoRoot, 'web/e2e/.tmp')
mkdirSync(tmpRoot, { recursive: true })
const home = mkdtempSync(join(tmpRoot, 'soak-'))
const dataHome = join(home, 'data')
const serviceDb = join(home, 'service.db')
let service: ChildProcess | null = null

async function startService(): Promise<string> {
  const child = spawn('npm', ['start', '--', '--port', '0', '--https-port', '0', '--test-faults', '--db', serviceDb], {
    cwd: serviceDir,
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  })
  service = child
  let output = ''
  return new Promise((resolveUrl, reject) => {
    const timer = setTimeout(() => reject(new Error(`demo service did not start:\n${output}`)), 120_000)
    const onData = (chunk: Buffer) => {
      output += chunk.toString()
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+\/api)/.exec(output)
      if (match) {
        clearTimeout(timer)
        resolveUrl(match[1])
      }
    }
    child.stdout?.on('data', onData)
    child.stderr?.on('data', onData)
  })
}

async function stopService(): Promise<void> {
  const child = service
  service = null
  if (!child || child.exitCode !== null || child.pid === undefined) return
  const gone = new Promise((r) => child.once('exit', r))
  process.kill(-child.pid, 'SIGTERM')
  await gone
}

afterAll(async () => {
  await stopService()
  rmSync(home, { recursive: true, force: true })
})

async function call(origin: string, method: string, path: string, body?: unknown, headers: Record<string, string> = {}) {
  const response = await fetch(`${origin}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', Accept: 'application/json', ...headers },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const json = (await response.json()) as { data?: Record<string, unknown> }
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${JSON.stringify(json)}`)
  return json.data ?? {}
}

it(`${SALES} offline sales survive faults and ${KILLS} bridge kills, each on the server exactly once`, { timeout: 4 * 60 * 60 * 1000 }, async () => {
  vi.spyOn(pageNavigation, 'assign').mockImplementation(() => {})
  vi.spyOn(console, 'warn').mockImplementation(() => {})
  vi.spyOn(console, 'info').mockImplementation(() => {})
  // The session's own health probe would ask the build-time address; the soak drives the status itself.
  let serviceDown = false
  const realFetch = globalThis.fetch
  vi.stubGlobal('fetch', (input: string | URL | Request, init?: RequestInit) => {
    if (String(input) !== healthUrl) return realFetch(input, init)
    return serviceDown ? Promise.reject(new TypeError('fetch failed')) : Promise.resolve(new Response('{}', { status: 200 }))
  })

  const apiUrl = await startService()
  const origin = new URL(apiUrl).origin
  const login = await call(origin, 'POST', '/api/login', { email: 'owner@merova.test', password: 'Merova@123', device_name: 'Soak' })
  const user = login.user as { tenant_id: number }
  const tenant = user.tenant_id
  const auth = { Authorization: `Bearer ${String(login.token)}`, 'X-Tenant-ID': String(tenant) }
  await call(origin, 'PUT', '/api/admin/settings/inventory', { allow_negative_stock: true }, auth)
  const options = await call(origin, 'GET', '/api/sales/pos-invoices/options', undefined, auth)
  const warehouse = (options.warehouses as Array<{ id: number }>)[0].id
  const item = (options.items as Array<{ id: number; unit_id: number; sale_price: number; name: string }>)[0]

  localStorage.setItem('auth_token', String(login.token))
  localStorage.setItem('refresh_token', String(login.refresh_token ?? ''))
  localStorage.setItem('auth_user', JSON.stringify(user))
  apiClient.defaults.baseURL = `${apiUrl}/`
  apiClient.defaults.adapter = 'http'
  apiClient.defaults.timeout = CLIENT_TIMEOUT_MS

  const faults: Record<string, number> = {}
  let injecting = false
  async function injectFault(): Promise<void> {
    const fault = pick([
      { mode: 'status', status: 503 },
      { mode: 'status', status: 504 },
      { mode: 'status', status: 409 },
      { mode: 'drop' },
      { mode: 'hang', hang_ms: HANG_MS },
      // Booked on the server, answer lost: the device must resend under the same key and get the same invoice.
      { mode: 'lose' },
      { mode: 'lose' },
    ] as const)
    const name = fault.mode === 'status' ? String(fault.status) : fault.mode
    faults[name] = (faults[name] ?? 0) + 1
    await call(origin, 'POST', '/__test__/faults', { ...fault, path: 'sales/pos-invoices', method: 'POST', count: 1 })
  }
  let uploadsOk = 0
  let uploadAttempts = 0
  const pinia = createPinia()
  setActivePinia(pinia)
  wireSalesOutbox(pinia)
  // Counted around the real upload.
  setSaleUploader(async (invoice, key) => {
    uploadAttempts += 1
    // About one upload in twelve meets a fault the service injects in front of it.
    if (injecting && random() < FAULT_RATE) await injectFault()
    const data = await uploadPosSale(invoice, key)
    uploadsOk += 1
    return data
  })

  mkdirSync(join(home, 'run'), { mode: 0o700 })
  const bridge = new RestartableBridge(bridgeBinary, {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: dataHome,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'),
    TMPDIR: home,
  })
  window.__MEROVA__ = bridge.host
  bridge.start()

  // Capture with the service down.
  serviceDown = true
  await call(origin, 'POST', '/__test__/down', { mode: 'drop' })
  const connection = useConnectionStore()
  connection.windowWentOffline()
  await startLocalSession(tenant)
  const outbox = usePosOutbox()
  const invalid = new Set<string>()
  const drafts = new Set<string>()
  const accepted: string[] = []
  const captureStart = Date.now()
  for (let n = 0; n < SALES; n += 1) {
    const bad = n % INVALID_EVERY === INVALID_EVERY - 1
    const draft = !bad && n % DRAFT_EVERY === 3
    const { localId } = await outbox.enqueue((reference) => ({
      invoice: {
        warehouse_id: warehouse,
        customer_name: 'Soak buyer',
        items: [{ item_id: bad ? 99_999_999 : item.id, unit_id: item.unit_id, quantity: 1, unit_price: item.sale_price }],
        narration: `soak ${reference}`,
        ...(draft ? { draft: true } : {}),
      },
      slip: { reference, partyName: 'Soak buyer', grandTotal: item.sale_price, lines: [{ name: item.name, qty: 1 }] },
    }))
    accepted.push(localId)
    if (bad) invalid.add(localId)
    if (draft) drafts.add(localId)
  }
  const captureMs = Date.now() - captureStart
  expect(outbox.counts).toEqual({ pending: SALES, failed: 0 })
  serviceDown = false
  await call(origin, 'POST', '/__test__/up', {})

  // The other pages: their own stores over the same bridge and session, draining at the same time.
  const otherPages = Array.from({ length: PAGES - 1 }, () => usePosOutbox(createPinia()))
  const drainAll = () => Promise.all([outbox.drain(), ...otherPages.map((page) => page.drain())])

  // Drain with faults and kills. The narration carries the reference, so sales are matched to invoices by local id below.
  const stored = (await outbox.list(['pending'])).map((s) => [s.localId, s.idempotencyKey] as const)
  const keyOf = new Map(stored)
  const killAt = Array.from({ length: KILLS }, () => Math.floor(random() * SALES * 0.95)).sort((a, b) => a - b)
  let kills = 0
  let done = false
  const chaos = (async () => {
    while (!done) {
      await sleep(50 + random() * 400)
      if (done) break
      if (kills < killAt.length && uploadsOk >= killAt[kills]) {
        kills += 1
        await bridge.kill()
        await stopLocalSession()
        await sleep(random() * 300)
        bridge.start()
        await startLocalSession(tenant)
        continue
      }
    }
  })()

  const progress = setInterval(() => {
    process.stderr.write(
      `[soak] answered ${uploadsOk}/${uploadAttempts} kills ${kills}/${KILLS} pending ${outbox.counts.pending} failed ${outbox.counts.failed} status ${connection.status} draining ${outbox.draining}\n`,
    )
  }, 10_000)
  connection.markUp()
  injecting = true
  const drainStart = Date.now()
  let drains = 0
  // Drain while the chaos runs, until every kill has happened.
  while (kills < killAt.length) {
    connection.markUp()
    await drainAll()
    drains += 1
    await sleep(20)
  }
  done = true
  await chaos
  // The chaos always leaves a running session behind; drain until the store holds nothing pending.
  for (;;) {
    connection.markUp()
    await drainAll()
    drains += 1
    const pending = (await bridge.host.invoke('sale_counts', { tenantId: tenant })) as { pending: number }
    if (pending.pending === 0) break
    await sleep(20)
  }
  clearInterval(progress)
  const drainMs = Date.now() - drainStart

  // What the device holds.
  const all = await outbox.list(['pending', 'failed', 'synced'])
  const failed = all.filter((s) => s.status === 'failed')
  const synced = all.filter((s) => s.status === 'synced')
  await stopLocalSession()
  await bridge.close()
  await stopService()

  // What the server holds: invoices booked from soak sales, and the keys it answered.
  const require = createRequire(resolve(serviceDir, 'package.json'))
  const Database = require('better-sqlite3') as new (path: string, opts: { readonly: boolean }) => {
    prepare(sql: string): { all(...args: unknown[]): Array<Record<string, unknown>> }
    close(): void
  }
  const db = new Database(serviceDb, { readonly: true })
  const invoices = db
    .prepare("SELECT json_extract(body, '$.narration') AS narration, json_extract(body, '$.invoice_number') AS number FROM docs WHERE tenant_id = ? AND resource = 'sales/invoices' AND json_extract(body, '$.narration') LIKE 'soak %'")
    .all(tenant)
  const serverDrafts = db
    .prepare("SELECT json_extract(body, '$.pos_draft_data.invoice.narration') AS narration FROM docs WHERE tenant_id = ? AND resource = 'sales/pos-drafts' AND json_extract(body, '$.pos_draft_data.invoice.narration') LIKE 'soak %'")
    .all(tenant)
  const keys = db.prepare("SELECT key, body FROM idempotency WHERE tenant_id = ? AND path = 'sales/pos-invoices'").all(tenant)
  db.close()

  const answerOf = (k: Record<string, unknown>) => (JSON.parse(String(k.body)) as { data: { invoice_id: string | null; draft_id?: number } }).data
  const invoiceByKey = new Map(keys.map((k) => [String(k.key), answerOf(k).invoice_id]))
  const draftKeys = keys.filter((k) => answerOf(k).invoice_id === null).map((k) => answerOf(k).draft_id)
  const invoicesByNumber = new Map<string, number>()
  for (const row of invoices) invoicesByNumber.set(String(row.number), (invoicesByNumber.get(String(row.number)) ?? 0) + 1)

  // Counted by idempotency key and by the sale's own reference (the narration), whatever the device says.
  const bookings = new Map<string, number>()
  for (const row of [...invoices, ...serverDrafts]) bookings.set(String(row.narration), (bookings.get(String(row.narration)) ?? 0) + 1)
  const lost = accepted.length - all.length + synced.filter((sale) => !invoiceByKey.has(sale.idempotencyKey)).length
  const duplicated = [...bookings.values()].filter((count) => count > 1).length
  const stuck = all.filter((sale) => sale.status === 'pending').length

  const integrity = spawnSync(integrityTool, [join(dataHome, 'tech.vantrel.merova.desktop'), String(tenant)], { env: { ...process.env, HOME: home, XDG_DATA_HOME: dataHome }, encoding: 'utf8' })

  console.log(
    JSON.stringify(
      {
        sales: SALES,
        pages: PAGES,
        invalid: invalid.size,
        invoiceLater: drafts.size,
        captureMs,
        drainMs,
        drains,
        bridgeKills: kills,
        faultsInjected: faults,
        uploadAttempts,
        uploadsAnswered: uploadsOk,
        repeatedAnswers: uploadsOk - synced.length,
        bridgeCalls: bridge.calls,
        synced: synced.length,
        failed: failed.length,
        serverInvoices: invoices.length,
        serverDrafts: serverDrafts.length,
        serverKeys: keys.length,
        lost,
        duplicated,
        stuck,
        integrity: integrity.stdout.trim() || integrity.stderr.trim(),
      },
      null,
      2,
    ),
  )

  expect({ lost, duplicated, stuck }).toEqual({ lost: 0, duplicated: 0, stuck: 0 })
  expect(all).toHaveLength(SALES)
  expect(new Set(all.map((s) => s.localId))).toEqual(new Set(accepted))
  expect(new Set(failed.map((s) => s.localId))).toEqual(invalid)
  for (const sale of failed) expect(sale.error).toBe('Item is required.')
  expect(synced).toHaveLength(SALES - invalid.size)
  // Exactly once: one invoice per synced sale, one answered key per synced sale, each the invoice the slip shows.
  expect(invoices).toHaveLength(synced.length - drafts.size)
  expect(serverDrafts).toHaveLength(drafts.size)
  expect(keys).toHaveLength(synced.length)
  expect([...invoicesByNumber.values()].every((count) => count === 1)).toBe(true)
  expect(new Set(draftKeys).size).toBe(drafts.size)
  for (const sale of synced) {
    expect(sale.idempotencyKey).toBe(keyOf.get(sale.localId))
    expect(sale.serverInvoiceId).toBe(invoiceByKey.get(sale.idempotencyKey))
    if (drafts.has(sale.localId)) expect(sale.serverInvoiceId).toBeNull()
    else expect(invoicesByNumber.get(sale.serverInvoiceId ?? '')).toBe(1)
  }
  expect(kills).toBeGreaterThanOrEqual(KILLS)
  expect(integrity.status).toBe(0)
  expect(integrity.stdout.trim()).toBe('ok')
})
