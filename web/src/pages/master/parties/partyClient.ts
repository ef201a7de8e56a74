import { masterApi } from '@api/moduleClients'
import type { Row } from '@api/resourceClient'

/** The REST calls of the party form. */
export const partyClient = {
  load: (id: number): Promise<Row> => masterApi.resource<Row>('master/parties').get(id),
  create: (body: Record<string, unknown>): Promise<Row> => masterApi.resource<Row>('master/parties').create(body),
  update: (id: number, body: Record<string, unknown>): Promise<Row> => masterApi.resource<Row>('master/parties').update(id, body),
}

export type PartyClient = typeof partyClient
