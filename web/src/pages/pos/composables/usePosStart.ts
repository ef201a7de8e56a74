import { storedAnswer } from '@offline/storedAnswer'
import type { PosClient } from '../posClient'
import { toOptions } from '../posOptions'
import type { PosOptions } from '../posTypes'

export const OPTIONS_RESOURCE = 'pos/options'

/** The options from the server, else the copy kept in the local store; the server's failure stands without one. */
export async function loadPosOptions(client: Pick<PosClient, 'options'>): Promise<PosOptions> {
  return toOptions(await storedAnswer(OPTIONS_RESOURCE, () => client.options()))
}
