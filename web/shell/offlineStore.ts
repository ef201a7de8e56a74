import { invokeCommand } from './bridge'

// Only the given arguments are sent: a missing one is left out, never sent as undefined/null.
function args(entries: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {}
  for (const [key, value] of Object.entries(entries)) {
    if (value !== undefined) out[key] = value
  }
  return out
}

export interface SyncMeta {
  tenantId: number
  resource: string
  lastUpdatedAt?: string | null
  lastId?: number | null
  seededFyFloor?: string | null
  lastSyncedAt?: string | null
}

export type OutboxStatus = 'pending' | 'failed' | 'synced'

export const offlineStore = {
  isUnlocked: () => invokeCommand<boolean>('store_is_unlocked', {}),
  unlock: (tenantId: number, passphrase?: string, dataDir?: string) =>
    invokeCommand<unknown>('store_unlock', args({ tenantId, passphrase, dataDir })),
  lock: () => invokeCommand<null>('store_lock', {}),
  dataDir: () => invokeCommand<string>('store_data_dir', {}),
  metaGet: (tenantId: number, resource: string) =>
    invokeCommand<SyncMeta | null>('store_meta_get', args({ tenantId, resource })),
  metaSet: (meta: SyncMeta) => invokeCommand<null>('store_meta_set', { ...meta }),
  bulkUpsert: (tenantId: number, resource: string, rows: unknown[]) =>
    invokeCommand<unknown>('store_bulk_upsert', args({ tenantId, resource, rows })),
  get: (tenantId: number, resource: string, id: number | string) =>
    invokeCommand<unknown>('store_get', args({ tenantId, resource, id })),
  query: (tenantId: number, resource: string, spec?: Record<string, unknown>) =>
    invokeCommand<unknown>('store_query', args({ tenantId, resource, spec })),
  applyDeletions: (tenantId: number, resource: string, deletions: unknown[]) =>
    invokeCommand<unknown>('store_apply_deletions', args({ tenantId, resource, deletions })),
  saleEnqueue: (tenantId: number, localId: string, idempotencyKey: string, payload: unknown) =>
    invokeCommand<unknown>('sale_enqueue', args({ tenantId, localId, idempotencyKey, payload })),
  salePending: (tenantId: number) => invokeCommand<unknown[]>('sale_pending', args({ tenantId })),
  saleList: (tenantId: number, statuses?: OutboxStatus[]) =>
    invokeCommand<unknown[]>('sale_list', args({ tenantId, statuses })),
  saleMarkSynced: (tenantId: number, localId: string, serverInvoiceId: string) =>
    invokeCommand<unknown>('sale_mark_synced', args({ tenantId, localId, serverInvoiceId })),
  saleMarkFailed: (tenantId: number, localId: string, error: string) =>
    invokeCommand<unknown>('sale_mark_failed', args({ tenantId, localId, error })),
  saleUpdate: (tenantId: number, localId: string, payload: unknown) =>
    invokeCommand<unknown>('sale_update', args({ tenantId, localId, payload })),
  saleDelete: (tenantId: number, localId: string) => invokeCommand<unknown>('sale_delete', args({ tenantId, localId })),
  saleCounts: (tenantId: number) => invokeCommand<unknown>('sale_counts', args({ tenantId })),
}
