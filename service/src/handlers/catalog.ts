/** Every REST resource the screens use; all answer list, create, get, update and delete. */
export const RESOURCES = [
  'sales/invoices', 'purchase/invoices', 'master/parties', 'master/items',
  'sales/pos-invoices', 'sales/credit-notes', 'sales/orders', 'sales/payment-receipts', 'sales/quotations', 'sales/returns',
  'purchase/bill-payments', 'purchase/debit-notes', 'purchase/orders', 'purchase/returns',
  'deliveries', 'master/inventory/batches', 'master/inventory/transfers',
  'master/item-categories', 'master/item-companies', 'master/media', 'master/payment-methods', 'master/price-categories',
  'master/routes', 'master/taxes', 'master/transporters', 'master/units', 'master/variant-attributes', 'master/warehouses',
  'accounting/bank-reconciliations', 'accounting/contra-entries', 'accounting/journal-entries', 'expense-categories', 'expenses',
  'broadcasts', 'broadcasts/templates', 'reminders', 'segments',
  'admin/permission-groups', 'admin/permissions', 'admin/roles', 'admin/users',
  'sales/pos/shifts', 'master/inventory/adjustments', 'admin/shift-assignments', 'admin/shift-templates', 'support/tickets',
];
