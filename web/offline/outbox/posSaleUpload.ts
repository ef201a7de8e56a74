import { isRecord } from '../../shell/isRecord'
import type { SaleUploader } from './outboxTypes'

export const POS_INVOICES_PATH = 'sales/pos-invoices'

/** Posts one JSON body with extra headers and resolves with the response body. */
export type JsonPost = (path: string, body: unknown, headers: Record<string, string>) => Promise<unknown>

/** The outbox's upload over whichever REST client owns the connection. */
export function posSaleUploader(post: JsonPost): SaleUploader {
  return async (invoice, idempotencyKey) => {
    const body = await post(POS_INVOICES_PATH, invoice, { 'Idempotency-Key': idempotencyKey })
    return isRecord(body) ? body.data : undefined
  }
}
