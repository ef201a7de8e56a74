// First sync of the demo service's bench seed through the real merova-bridge and store, against
// the bare fetch of the same pages (same page, same cursors, nothing stored) in the same run.
// Run from web/:  MEROVA_BRIDGE=../build-release/merova-bridge npm run bench:sync
// Scale with SYNC_BENCH_SIZE (bench|small) and SYNC_BENCH_ITEMS (default 65000).
import { readdirSync, readFileSync } from 'node:fs'
import { loadavg } from 'node:os'
import { afterAll, beforeAll, it } from 'vitest'
import type { Page } from 'playwright-core'
import { signIn } from '@e2e/harness/appPage'
import { launchBrowser } from '@e2e/harness/browser'
import type { BrowserSession } from '@e2e/harness/browser'
import { startBridge } from '@e2e/harness/bridgeProcess'
import type { BridgeProcess } from '@e2e/harness/bridgeProcess'
import { installDesktopBridge } from '@e2e/harness/desktop'
import { bridgePath } from '@e2e/harness/paths'
import { startSeededService } from '@e2e/harness/benchService'
import type { SeededService } from '@e2e/harness/benchService'
import { residentMiB } from '../pos/procMemory'

const SIZE = process.env.SYNC_BENCH_SIZE ?? 'bench'
const ITEMS = Number(process.env.SYNC_BENCH_ITEMS ?? 65_000)
const RESOURCES = ['sales/invoices', 'purchase/invoices', 'master/parties', 'master/items']

let seeded: SeededService
let origin: string

beforeAll(async () => {
  seeded = await startSeededService(SIZE, ITEMS)
  origin = seeded.origin
})

afterAll(async () => {
  await seeded?.close()
})

function floorOf(today: Date): string {
  const start = today.getMonth() >= 3 ? today.getFullYear() : today.getFullYear() - 1
  return `${start - 1}-04-01`
}

/** The engine's requests, page after page with the same cursors, parsed and dropped. */
async function bareFetch(page: Page): Promise<{ ms: number; rows: Record<string, number>; pages: number }> {
  return page.evaluate(
    async ({ api, resources, floor }) => {
      const token = localStorage.getItem('auth_token') ?? ''
      const user = JSON.parse(localStorage.getItem('auth_user') ?? '{}') as { tenant_id?: unknown }
      const headers = { Authorization: `Bearer ${token}`, 'X-Tenant-ID': String(user.tenant_id), Accept: 'application/json' }
      const rows: Record<string, number> = {}
      let pages = 0
      const started = performance.now()
      for (const resource of resources) {
        let time = ''
        let id = 0
        rows[resource] = 0
        for (;;) {
          const q = new URLSearchParams({ per_page: '500', show_deleted: '1', updated_since: time || '1970-01-01 00:00:00', updated_since_id: String(id), date_from: floor })
          const body = (await (await fetch(`${api}/${resource}?${q}`, { headers })).json()) as { data: { data: Array<{ id: number; updated_at?: string }> } }
          pages += 1
          const data = body.data.data
          if (data.length === 0) break
          const last = data[data.length - 1]
          time = last.updated_at ?? time
          id = last.id
          rows[resource] += data.length
          if (data.length < 500) break
        }
      }
      await (await fetch(`${api}/sync/deletions?per_page=500&updated_since_id=0`, { headers })).json()
      return { ms: performance.now() - started, rows, pages }
    },
    { api: `${origin}/api`, resources: RESOURCES, floor: floorOf(new Date()) },
  )
}

/** The merova-bridge process (found by its path): peak and current resident memory, and CPU time used. */
function bridgeUsage(): { peakMiB: number; rssMiB: number; cpuSeconds: number } | null {
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      // The program itself, not the shell of the keyring wrapper that names it as an argument.
      if (readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0] !== bridgePath) continue
      const memory = residentMiB(Number(pid))
      // utime and stime, the 14th and 15th fields, in clock ticks (100 a second on Linux).
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')
      const cpuSeconds = (Number(fields[11]) + Number(fields[12])) / 100
      return { peakMiB: memory.peak, rssMiB: memory.now, cpuSeconds }
    } catch {
      // The process went away between listing and reading.
    }
  }
  return null
}

const seconds = (ms: number) => (ms / 1000).toFixed(1)

it('first sync vs bare fetch', async () => {
  // Bare fetch, in a browser-mode page of the same build (no store, no sync).
  const plain: BrowserSession = await launchBrowser()
  const plainPage = await plain.context.newPage()
  await signIn(plainPage, origin)
  const bareBefore = await bareFetch(plainPage)
  console.log(`[bench] bare fetch: ${seconds(bareBefore.ms)} s, ${bareBefore.pages} pages, rows ${JSON.stringify(bareBefore.rows)}`)

  // The real first sync, in desktop mode.
  const desktop: BrowserSession = await launchBrowser()
  const bridge: BridgeProcess = startBridge()
  // Where the store's time goes: inside merova-bridge (as Node sees it) and as the page sees it.
  const hostMs = new Map<string, number>()
  const callText = bridge.callText.bind(bridge)
  bridge.callText = async (cmd, argsJson) => {
    const t = performance.now()
    const reply = await callText(cmd, argsJson)
    hostMs.set(cmd, (hostMs.get(cmd) ?? 0) + performance.now() - t)
    return reply
  }
  await installDesktopBridge(desktop.context, bridge)
  await desktop.context.addInitScript({
    content: `(() => {
      const times = (window.__benchTimes = {});
      const invoke = window.__MEROVA__.invoke;
      window.__MEROVA__.invoke = async (cmd, args) => {
        const t = performance.now();
        try { return await invoke(cmd, args); } finally { times[cmd] = (times[cmd] || 0) + performance.now() - t; }
      };
    })();`,
  })
  const page = await desktop.context.newPage()
  const cdp = await desktop.context.newCDPSession(page)
  await cdp.send('Performance.enable')
  const firstRequest = new Map<string, number>()
  page.on('request', (request) => {
    const url = new URL(request.url())
    const resource = url.pathname.replace(/^\/api\//, '')
    if ((url.searchParams.has('updated_since') || resource === 'sync/deletions') && !firstRequest.has(resource)) firstRequest.set(resource, Date.now())
  })
  let peakHeap = 0
  let peakBridge = 0
  const sampler = setInterval(() => {
    void cdp
      .send('Performance.getMetrics')
      .then(({ metrics }) => {
        const used = metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? 0
        peakHeap = Math.max(peakHeap, used)
      })
      .catch(() => undefined)
    peakBridge = Math.max(peakBridge, bridgeUsage()?.rssMiB ?? 0)
  }, 500)
  await signIn(page, origin)
  await page.getByTestId('sync-status').getByText('Synced just now').waitFor({ timeout: 3_600_000 })
  const ended = Date.now()
  clearInterval(sampler)
  const started = firstRequest.get('sales/invoices') ?? ended
  const syncMs = ended - started
  const itemsMs = (firstRequest.get('sync/deletions') ?? ended) - (firstRequest.get('master/items') ?? ended)
  const stored = await Promise.all(
    RESOURCES.map(async (resource) => {
      const reply = await bridge.call('store_query', { tenantId: 1, resource, spec: { perPage: 1, includeDeleted: true } })
      return [resource, 'ok' in reply ? (reply.ok as { total: number }).total : reply.err] as const
    }),
  )
  const memory = bridgeUsage()
  const pageMs = await page.evaluate(() => (window as unknown as { __benchTimes: Record<string, number> }).__benchTimes)
  for (const cmd of ['store_bulk_upsert', 'store_meta_set', 'store_meta_get']) {
    console.log(`[bench] ${cmd}: ${seconds(pageMs[cmd] ?? 0)} s as the page sees it, ${seconds(hostMs.get(cmd) ?? 0)} s at merova-bridge's pipe`)
  }

  const bareAfter = await bareFetch(plainPage)
  const bare = (bareBefore.ms + bareAfter.ms) / 2
  console.log(`[bench] bare fetch again: ${seconds(bareAfter.ms)} s`)
  console.log(`[bench] stored rows: ${JSON.stringify(Object.fromEntries(stored))}`)
  console.log(`[bench] first sync: ${seconds(syncMs)} s = ${(syncMs / bare).toFixed(2)} x the bare fetch (mean ${seconds(bare)} s); target <= 1.3 x`)
  for (const [i, resource] of [...RESOURCES, 'sync/deletions'].entries()) {
    const next = [...RESOURCES, 'sync/deletions'][i + 1]
    const from = firstRequest.get(resource)
    const to = next ? firstRequest.get(next) : ended
    if (from && to) console.log(`[bench]   ${resource}: ${seconds(to - from)} s`)
  }
  console.log(`[bench] ${ITEMS} items stored in ${seconds(itemsMs)} s; target <= 30 s`)
  // On a shared machine wall times stretch with the load; CPU time shows what the bridge itself costs.
  const rows = stored.reduce((n, [, total]) => n + (typeof total === 'number' ? total : 0), 0)
  console.log(`[bench] merova-bridge CPU ${memory?.cpuSeconds.toFixed(1)} s for ${rows} rows; load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`)
  console.log(`[bench] page JS heap peak ${(peakHeap / 2 ** 20).toFixed(1)} MiB; merova-bridge RSS peak ${peakBridge.toFixed(1)} MiB (VmHWM ${memory?.peakMiB.toFixed(1)} MiB)`)

  await desktop.close()
  await bridge.close()
  await plain.close()
})
