/** Permission sets of the demo roles and the module each business path needs. */
const CRUD = ['view', 'create', 'edit', 'delete'];
const crud = (module: string, extra: string[] = []): string[] => [...CRUD, ...extra].map((a) => `${module}.${a}`);

const SALES = [
  ...crud('sales_invoices', ['print', 'discount']), ...crud('sales_orders'), ...crud('quotations'),
  ...crud('sales_returns', ['approve']), ...crud('payment_receipts', ['approve']), ...crud('credit_notes'),
];
const PURCHASE = [
  ...crud('purchase_invoices', ['print']), ...crud('purchase_orders'), ...crud('purchase_returns'),
  ...crud('bill_payments'), ...crud('debit_notes'),
];
const MASTERS = [
  ...crud('parties'), ...crud('items'), ...crud('warehouses'), ...crud('taxes'), ...crud('units'),
  ...crud('item_categories'), ...crud('item_companies'), ...crud('price_categories'),
  ...crud('payment_methods'), ...crud('routes'), ...crud('transporters'), ...crud('stock'),
];
const REPORTS = [
  'sales_register.view', 'purchase_register.view', 'party_ledger.view', 'stock_ledger.view',
  'accounts_ledger.view', 'profit_loss.view', 'gst_reports.view', 'tcs_tds.view',
];
const ACCOUNTS = [...crud('expenses'), ...crud('cheques')];

export const ROLE_PERMISSIONS: Record<string, string[]> = {
  owner: [],
  cashier: ['pos.view', 'pos.create', 'pos.edit', 'pos.discount', 'pos.convert', 'parties.view', 'parties.create', 'items.view', 'stock.view', 'credit_notes.view'],
  accountant: ['dashboard.view', ...SALES, ...PURCHASE, ...MASTERS, ...REPORTS, ...ACCOUNTS, 'pos.view', 'lock_financial_year'],
  sales: ['dashboard.view', ...SALES, ...crud('parties'), 'items.view', 'stock.view', 'pos.view', 'pos.create', 'pos.convert', 'pos.delete'],
};

/** Path prefix → permission module; unlisted business paths need only a signed-in user. */
const MODULES: Array<[string, string]> = [
  ['sales/pos-invoices', 'pos'], ['sales/pos', 'pos'],
  ['sales/invoices', 'sales_invoices'], ['sales/orders', 'sales_orders'], ['sales/quotations', 'quotations'],
  ['sales/returns', 'sales_returns'], ['sales/payment-receipts', 'payment_receipts'], ['sales/credit-notes', 'credit_notes'],
  ['purchase/invoices', 'purchase_invoices'], ['purchase/orders', 'purchase_orders'], ['purchase/returns', 'purchase_returns'],
  ['purchase/bill-payments', 'bill_payments'], ['purchase/debit-notes', 'debit_notes'],
  ['master/parties', 'parties'], ['master/items', 'items'], ['master/warehouses', 'warehouses'], ['master/taxes', 'taxes'],
  ['master/units', 'units'], ['master/item-categories', 'item_categories'], ['master/item-companies', 'item_companies'],
  ['master/price-categories', 'price_categories'], ['master/payment-methods', 'payment_methods'],
  ['master/routes', 'routes'], ['master/transporters', 'transporters'], ['master/inventory', 'stock'],
  ['expenses', 'expenses'],
  // The shop's takings are for those allowed to see them, not for every member of staff.
  ['dashboard', 'dashboard'],
];

/** Sub-paths that any signed-in user may read (option lists, lookups the POS needs). */
const OPEN_READS = [/\/options$/, /^master\/items\/lookup$/, /^master\/parties\/phone-info$/, /^master\/payment-methods$/, /^master\/warehouses$/];

function action(method: string, path: string): string {
  if (/\/(print|print-pdf|escpos)$/.test(path)) return 'view';
  if (/\/convert$/.test(path)) return 'convert';
  if (method === 'GET' || method === 'HEAD') return 'view';
  if (method === 'POST') return 'create';
  if (method === 'DELETE') return 'delete';
  return 'edit';
}

/** The permission a call needs, or null when any signed-in user may make it. */
export function requiredPermission(method: string, path: string): string | null {
  if ((method === 'GET' || method === 'HEAD') && OPEN_READS.some((re) => re.test(path))) return null;
  const hit = MODULES.find(([prefix]) => path === prefix || path.startsWith(`${prefix}/`));
  if (!hit) return null;
  return `${hit[1]}.${action(method, path)}`;
}

export const permissionObject = (names: string[]): Record<string, true> =>
  Object.fromEntries(names.map((n) => [n, true as const]));
