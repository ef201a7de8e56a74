import type { ResourceName } from '@api/moduleClients'

// The permission each action on a resource needs, so a screen offers only what the user may do.
// Resources not listed here are open to every signed-in user, as the service treats them.

export type RecordAction = 'view' | 'create' | 'edit' | 'delete'

const MODULES: Readonly<Partial<Record<ResourceName, string>>> = {
  'sales/pos-invoices': 'pos',
  'sales/invoices': 'sales_invoices',
  'sales/orders': 'sales_orders',
  'sales/quotations': 'quotations',
  'sales/returns': 'sales_returns',
  'sales/payment-receipts': 'payment_receipts',
  'sales/credit-notes': 'credit_notes',
  'purchase/invoices': 'purchase_invoices',
  'purchase/orders': 'purchase_orders',
  'purchase/returns': 'purchase_returns',
  'purchase/bill-payments': 'bill_payments',
  'purchase/debit-notes': 'debit_notes',
  'master/parties': 'parties',
  'master/items': 'items',
  'master/warehouses': 'warehouses',
  'master/taxes': 'taxes',
  'master/units': 'units',
  'master/item-categories': 'item_categories',
  'master/item-companies': 'item_companies',
  'master/price-categories': 'price_categories',
  'master/payment-methods': 'payment_methods',
  'master/routes': 'routes',
  'master/transporters': 'transporters',
  expenses: 'expenses',
}

/** The permission `action` on `resource` needs, or null when any signed-in user may. */
export function actionPermission(resource: string, action: RecordAction): string | null {
  const module = MODULES[resource as ResourceName]
  return module ? `${module}.${action}` : null
}

/** Whether a user holding `has` may take `action` on `resource`. */
export function mayDo(resource: string, action: RecordAction, has: (permission: string) => boolean): boolean {
  const permission = actionPermission(resource, action)
  return permission === null || has(permission)
}
