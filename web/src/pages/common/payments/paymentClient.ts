import { callEndpoint, resourceByName } from '@api/moduleClients'
import type { Row } from '@api/resourceClient'
import type { PaymentKind } from './paymentForm'

/** The REST calls of the receipt and payment forms. */
export const paymentClient = {
  options: (kind: PaymentKind): Promise<Row> => callEndpoint<Row>(kind.options),
  /** The party's open documents; an edited record's own shares count as open. */
  outstanding: (kind: PaymentKind, partyId: number, editingId: number | null): Promise<unknown> =>
    callEndpoint<unknown>(kind.outstanding, { ids: [partyId], params: editingId !== null ? { exclude_id: editingId } : undefined }),
  load: (kind: PaymentKind, id: number): Promise<Row> => resourceByName<Row>(kind.resource).get(id),
  create: (kind: PaymentKind, body: Record<string, unknown>, key: string): Promise<Row> => resourceByName<Row>(kind.resource).create(body, key),
  update: (kind: PaymentKind, id: number, body: Record<string, unknown>): Promise<Row> => resourceByName<Row>(kind.resource).update(id, body),
}

export type PaymentClient = typeof paymentClient
