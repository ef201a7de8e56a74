import { posApi } from '@api/moduleClients'
import { draftsOf } from './dayCloseRules'
import type { PosDraftsClient } from './useDayClose'

// Day Close lists every draft of all counters at once and filters and pages them on the page.
const ALL_DRAFTS = 1000

export const posDraftsClient: PosDraftsClient = {
  list: async () => draftsOf(await posApi.call<unknown>('GET sales/pos-invoices/drafts', { params: { per_page: ALL_DRAFTS } })),
  convert: (id) => posApi.call('POST sales/pos-invoices/{id}/convert', { ids: [id] }),
  remove: (id) => posApi.resource('sales/pos-invoices').remove(id),
}
