import { storedAnswer } from '@offline/storedAnswer'
import { isDesktopHost } from '@shell/bridge'
import { isRecord } from '@shell/isRecord'
import { localSessionSettled } from '@shell/localSession'
import { storedTenantId } from '@shell/tenant'
import { browserCatalogue, storeCatalogue } from '../catalogueSource'
import type { CatalogueCache } from '../catalogueSource'
import type { PosClient } from '../posClient'
import { toOptions } from '../posOptions'
import type { PosOptions } from '../posTypes'

export const OPTIONS_RESOURCE = 'pos/options'

export interface LoadedOptions {
  options: PosOptions
  /** The answer carried the catalogue (a server that keeps no lean answer, or an older kept copy). */
  withItems: boolean
}

/** The options from the server, else the copy kept in the local store; the server's failure stands without one. */
export async function loadPosOptions(client: Pick<PosClient, 'options'>): Promise<LoadedOptions> {
  const answer = await storedAnswer(OPTIONS_RESOURCE, () => client.options())
  return { options: toOptions(answer), withItems: isRecord(answer) && Array.isArray(answer.items) }
}

/** The kept catalogue of this device: the local store inside the desktop host, else the browser's own copy. */
export async function catalogueCache(): Promise<CatalogueCache> {
  if (isDesktopHost()) {
    // The store may still be unlocking when the app opens on this page.
    const tenant = await localSessionSettled()
    return tenant !== null ? storeCatalogue(tenant) : browserCatalogue(null)
  }
  return browserCatalogue(storedTenantId())
}
