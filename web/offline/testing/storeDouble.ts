import { installFakeBridge } from '@shell/testing/fakeBridge'
import type { BridgeCall } from '@shell/testing/fakeBridge'

type Args = Record<string, unknown> | undefined

/**
 * The store commands answered in memory, for unit tests at the facade boundary (the real store is
 * exercised end to end). `fail` makes one command reject with the given host text.
 */
export function installStoreDouble() {
  const rows = new Map<string, Map<number, Record<string, unknown>>>()
  const meta = new Map<string, Record<string, unknown>>()
  const fail = new Map<string, (args: Args) => string | null>()
  const table = (resource: unknown) => {
    const key = String(resource)
    if (!rows.has(key)) rows.set(key, new Map())
    return rows.get(key)!
  }
  const guard = (cmd: string, args: Args) => {
    const text = fail.get(cmd)?.(args)
    if (text) throw new Error(text)
  }
  const calls: BridgeCall[] = installFakeBridge({
    store_bulk_upsert: (args) => {
      guard('store_bulk_upsert', args)
      const given = args?.rows as Array<Record<string, unknown>>
      for (const row of given) table(args?.resource).set(row.id as number, row)
      return given.length
    },
    store_get: (args) => {
      guard('store_get', args)
      return table(args?.resource).get(args?.id as number)?.record ?? null
    },
    store_query: (args) => {
      guard('store_query', args)
      const live = [...table(args?.resource).values()].filter((r) => r.deletedAt === null)
      return { data: live.map((r) => r.record), total: live.length }
    },
    store_meta_get: (args) => meta.get(String(args?.resource)) ?? null,
    store_meta_set: (args) => {
      guard('store_meta_set', args)
      const key = String(args?.resource)
      const before = meta.get(key) ?? { lastUpdatedAt: null, lastId: null, seededFyFloor: null, lastSyncedAt: null }
      const next = { ...before }
      for (const name of ['lastUpdatedAt', 'lastId', 'seededFyFloor', 'lastSyncedAt']) {
        if (args?.[name] !== undefined && args?.[name] !== null) next[name] = args[name]
      }
      meta.set(key, next)
      return null
    },
    store_apply_deletions: (args) => {
      guard('store_apply_deletions', args)
      const deletions = args?.deletions as Array<{ id: number }>
      for (const d of deletions) table(args?.resource).delete(d.id)
      return deletions.length
    },
  })
  return {
    calls,
    rows,
    meta,
    fail,
    commands: (cmd: string) => calls.filter((c) => c.cmd === cmd).map((c) => c.args ?? {}),
  }
}
