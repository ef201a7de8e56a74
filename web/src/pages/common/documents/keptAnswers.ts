// Start-up answers the document forms share. Inside the desktop host each is kept in the local
// store, so that a stored invoice or bill still opens while the service cannot be reached.
import { adminApi, inventoryApi, masterApi } from '@api/moduleClients'
import { storedAnswer } from '@offline/storedAnswer'

// Named with its query: the kept list is one answer, not the payment-method records the deletions
// feed may name under 'master/payment-methods'.
const PAYMENT_METHODS = 'master/payment-methods?context=invoice'

/** The payment methods offered on an invoice or bill, as a paginator. */
export const paymentMethodsAnswer = (): Promise<unknown> =>
  storedAnswer(PAYMENT_METHODS, () => masterApi.resource('master/payment-methods').list({ per_page: 100, context: 'invoice' }))

/** Units and taxes of the item master. */
export const itemOptionsAnswer = (): Promise<unknown> => storedAnswer('master/items/options', () => inventoryApi.call('GET master/items/options'))

export const salesSettingsAnswer = (): Promise<unknown> => storedAnswer('admin/settings/sales', () => adminApi.call('GET admin/settings/sales'))
