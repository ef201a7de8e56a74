import { afterEach, describe, expect, it } from 'vitest'
import { BRIDGE_UNAVAILABLE_MESSAGE, invokeCommand, isDesktopHost } from './bridge'
import { offlineStore } from './offlineStore'
import { installFakeBridge, removeBridge } from '@shell/testing/fakeBridge'

afterEach(removeBridge)

describe('offlineStore facade', () => {
  const spec = { search: 'x' }
  const meta = { tenantId: 4, resource: 'master/items', lastUpdatedAt: 't', lastId: 9 }
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    ['isUnlocked', () => offlineStore.isUnlocked(), 'store_is_unlocked', {}],
    ['unlock (host defaults)', () => offlineStore.unlock(4), 'store_unlock', { tenantId: 4 }],
    ['unlock (all)', () => offlineStore.unlock(4, 'pw', '/d'), 'store_unlock', { tenantId: 4, passphrase: 'pw', dataDir: '/d' }],
    ['lock', () => offlineStore.lock(), 'store_lock', {}],
    ['dataDir', () => offlineStore.dataDir(), 'store_data_dir', {}],
    ['metaGet', () => offlineStore.metaGet(4, 'r'), 'store_meta_get', { tenantId: 4, resource: 'r' }],
    ['metaSet', () => offlineStore.metaSet(meta), 'store_meta_set', meta],
    ['bulkUpsert', () => offlineStore.bulkUpsert(4, 'r', []), 'store_bulk_upsert', { tenantId: 4, resource: 'r', rows: [] }],
    ['get', () => offlineStore.get(4, 'r', 5), 'store_get', { tenantId: 4, resource: 'r', id: 5 }],
    ['query', () => offlineStore.query(4, 'r', spec), 'store_query', { tenantId: 4, resource: 'r', spec }],
    ['query without spec', () => offlineStore.query(4, 'r'), 'store_query', { tenantId: 4, resource: 'r' }],
    ['applyDeletions', () => offlineStore.applyDeletions(4, 'r', []), 'store_apply_deletions', { tenantId: 4, resource: 'r', deletions: [] }],
    ['saleEnqueue', () => offlineStore.saleEnqueue(4, 'l', 'k', { a: 1 }), 'sale_enqueue', { tenantId: 4, localId: 'l', idempotencyKey: 'k', payload: { a: 1 } }],
    ['salePending', () => offlineStore.salePending(4), 'sale_pending', { tenantId: 4 }],
    ['saleList', () => offlineStore.saleList(4, ['failed']), 'sale_list', { tenantId: 4, statuses: ['failed'] }],
    ['saleMarkSynced', () => offlineStore.saleMarkSynced(4, 'l', 'INV-1'), 'sale_mark_synced', { tenantId: 4, localId: 'l', serverInvoiceId: 'INV-1' }],
    ['saleMarkFailed', () => offlineStore.saleMarkFailed(4, 'l', 'bad'), 'sale_mark_failed', { tenantId: 4, localId: 'l', error: 'bad' }],
    ['saleUpdate', () => offlineStore.saleUpdate(4, 'l', {}), 'sale_update', { tenantId: 4, localId: 'l', payload: {} }],
    ['saleDelete', () => offlineStore.saleDelete(4, 'l'), 'sale_delete', { tenantId: 4, localId: 'l' }],
    ['saleCounts', () => offlineStore.saleCounts(4), 'sale_counts', { tenantId: 4 }],
  ])('%s', async (_label, call, cmd, args) => {
    const calls = installFakeBridge()
    await call()
    expect(calls).toHaveLength(1)
    expect(calls[0].cmd).toBe(cmd)
    expect(JSON.stringify(calls[0].args)).toBe(JSON.stringify(args))
  })
})

describe('bridge helpers', () => {
  it('without the bridge every command rejects with the unavailable message', async () => {
    expect(isDesktopHost()).toBe(false)
    await expect(invokeCommand('store_lock')).rejects.toThrow(BRIDGE_UNAVAILABLE_MESSAGE)
    await expect(offlineStore.isUnlocked()).rejects.toThrow(BRIDGE_UNAVAILABLE_MESSAGE)
  })

  it('a bridge without a command function is not the desktop host', () => {
    window.__MEROVA__ = { invoke: 'nope' } as unknown as Window['__MEROVA__']
    expect(isDesktopHost()).toBe(false)
  })
})
