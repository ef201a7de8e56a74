// The business routes as data: the router, the page resolver, the menu and the tests read this one table.

export interface BusinessRoute {
  /** Path below "/", without the leading slash ("" for home). */
  path: string
  name: string
  title: string
  /** Page module below the pages folder, without ".vue". */
  page: string
  /** The tab's own title, when the generic shortening of `title` would lose its sense. */
  tabTitle?: string
  permission?: string
  fullPage?: boolean
  noTab?: boolean
}

/** Route name: "/" becomes "-", ":id" segments are dropped, a trailing ":id" reads "show". */
export function routeNameFor(path: string): string {
  if (path === '') return 'home'
  const segments = path.split('/')
  const last = segments[segments.length - 1]
  const kept = segments.filter((s) => !s.startsWith(':'))
  if (last.startsWith(':')) kept.push('show')
  return kept.join('-')
}

interface RouteSpec {
  path: string
  title: string
  tabTitle?: string
  permission?: string
  name?: string
  page?: string
  fullPage?: boolean
  noTab?: boolean
}

function pageFor(path: string): string {
  const segments = path.split('/')
  const last = segments[segments.length - 1]
  if (last === 'create' || last === 'edit') {
    return `${segments.filter((s) => !s.startsWith(':') && s !== 'create' && s !== 'edit').join('/')}/FormPage`
  }
  if (last.startsWith(':')) return `${segments.slice(0, -1).join('/')}/ShowPage`
  if (segments.length >= 2 && segments[segments.length - 2].startsWith(':')) {
    return `${segments.filter((s) => !s.startsWith(':')).join('/')}Page`
  }
  return `${path}/IndexPage`
}

function route(spec: RouteSpec): BusinessRoute {
  return {
    path: spec.path,
    name: spec.name ?? routeNameFor(spec.path),
    title: spec.title,
    page: spec.page ?? pageFor(spec.path),
    ...(spec.tabTitle ? { tabTitle: spec.tabTitle } : {}),
    ...(spec.permission ? { permission: spec.permission } : {}),
    ...(spec.fullPage ? { fullPage: true } : {}),
    ...(spec.noTab ? { noTab: true } : {}),
  }
}

/** A document module's list, create and edit routes; its forms take the whole window. */
function documentRoutes(base: string, plural: string, singular: string): BusinessRoute[] {
  return [
    route({ path: base, title: plural }),
    route({ path: `${base}/create`, title: `New ${singular}`, fullPage: true }),
    route({ path: `${base}/:id/edit`, title: `Edit ${singular}`, fullPage: true }),
  ]
}

const ADMIN_SETTINGS = 'admin.settings'

export const businessRoutes: BusinessRoute[] = [
  route({ path: '', title: 'Home', page: 'dashboard/DashboardPage' }),
  route({ path: 'settings/profile', title: 'Profile' }),
  route({
    path: 'settings/general',
    title: 'General Settings',
    permission: 'admin.settings,lock_financial_year,bypass_fy_lock,platform.manage_settings',
  }),
  route({ path: 'settings/print', title: 'Print Settings', permission: ADMIN_SETTINGS }),
  route({ path: 'settings/printer', title: 'Printer' }),
  route({ path: 'settings/shortcuts', title: 'Keyboard Shortcuts' }),
  route({ path: 'bulk-print', title: 'Bulk Print', permission: 'sales_invoices.print,purchase_invoices.print' }),
  route({ path: 'communications/broadcasts', title: 'Broadcasts', permission: 'broadcasts.view' }),
  route({
    path: 'communications/broadcasts/:id/report',
    title: 'Broadcast Report',
    permission: 'broadcasts.view',
    name: 'communications-broadcast-report',
  }),
  route({ path: 'communications/reminders', title: 'Reminders', permission: 'reminders.view' }),
  route({ path: 'communications/report', title: 'Report', permission: ADMIN_SETTINGS }),
  route({ path: 'communications/settings', title: 'Communication Settings', permission: ADMIN_SETTINGS }),
  route({ path: 'store/customers', title: 'Store Customers', permission: 'customers.view' }),
  route({ path: 'store/items', title: 'Store Items' }),
  route({ path: 'store/settings', title: 'Store Settings' }),
  route({ path: 'store/online-orders', title: 'Online Orders' }),
  route({ path: 'admin/user-management', title: 'User Management', tabTitle: 'User Management' }),
  route({ path: 'admin/activity-logs', title: 'Activity Log', permission: 'activity_logs.view' }),
  route({ path: 'admin/document-sequences', title: 'Document Sequences' }),
  route({ path: 'master/price-categories', title: 'Price Categories' }),
  route({ path: 'master/routes', title: 'Routes' }),
  route({ path: 'master/transporters', title: 'Transporters' }),
  route({ path: 'master/payment-methods', title: 'Payment Methods' }),
  route({ path: 'master/item-categories', title: 'Item Categories' }),
  route({ path: 'master/item-companies', title: 'Item Companies' }),
  route({ path: 'master/units', title: 'Units' }),
  route({ path: 'master/taxes', title: 'Taxes' }),
  route({ path: 'master/parties', title: 'Parties' }),
  // The parties list's "New" and row links open the party form in a tab (F6 opens it as a drawer).
  route({ path: 'master/parties/create', title: 'New Party', permission: 'parties.create' }),
  route({ path: 'master/parties/:id/edit', title: 'Edit Party', permission: 'parties.edit' }),
  route({ path: 'master/warehouses', title: 'Warehouses' }),
  route({ path: 'master/variant-attributes', title: 'Variant Attributes' }),
  route({ path: 'inventory/items', title: 'Items' }),
  route({ path: 'inventory/stock', title: 'Stock' }),
  route({ path: 'inventory/replenishment', title: 'Replenishment Queue' }),
  ...documentRoutes('sales/invoices', 'Sales Invoices', 'Sales Invoice'),
  ...documentRoutes('sales/orders', 'Sales Orders', 'Sales Order'),
  ...documentRoutes('sales/quotations', 'Quotations', 'Quotation'),
  ...documentRoutes('sales/payment-receipts', 'Payment Receipts', 'Payment Receipt'),
  ...documentRoutes('sales/returns', 'Sales Returns', 'Sales Return'),
  ...documentRoutes('sales/credit-notes', 'Credit Notes', 'Credit Note'),
  route({ path: 'pos/invoices', title: 'POS Invoices', name: 'sales-pos-invoices' }),
  route({ path: 'pos/day-close', title: 'POS Day Close', permission: 'pos.view', name: 'sales-pos-day-close' }),
  route({ path: 'pos/shifts', title: 'POS Shifts', permission: 'pos.view', name: 'sales-pos-shifts' }),
  route({ path: 'pos/invoices/create', title: 'New POS Invoice', noTab: true, name: 'sales-pos-invoices-create' }),
  route({ path: 'pos/invoices/:id/edit', title: 'Edit POS Invoice', noTab: true, name: 'sales-pos-invoices-edit' }),
  route({
    path: 'hr/shift-schedule',
    title: 'Shift Schedule',
    permission: 'pos.schedule_manage',
    name: 'pos-shift-schedule',
  }),
  // Not in the route list but offered by the menu; placeholders so the entries lead somewhere.
  route({ path: 'hr/attendance', title: 'Attendance' }),
  route({ path: 'hr/employees', title: 'Employees' }),
  route({ path: 'sales/approvals', title: 'Approvals', permission: 'payment_receipts.approve,sales_returns.approve' }),
  route({ path: 'cheques', title: 'Cheque Register' }),
  ...documentRoutes('purchase/orders', 'Purchase Orders', 'Purchase Order'),
  ...documentRoutes('purchase/invoices', 'Purchase Invoices', 'Purchase Invoice'),
  ...documentRoutes('purchase/returns', 'Purchase Returns', 'Purchase Return'),
  ...documentRoutes('purchase/bill-payments', 'Bill Payments', 'Bill Payment'),
  ...documentRoutes('purchase/debit-notes', 'Debit Notes', 'Debit Note'),
  route({ path: 'accounting/journal-entries', title: 'Journal Entries' }),
  route({ path: 'accounting/journal-entries/create', title: 'New Journal Entry' }),
  route({ path: 'accounting/journal-entries/:id', title: 'Journal Entry' }),
  route({ path: 'accounting/contra-entries', title: 'Contra Entries' }),
  route({ path: 'accounting/contra-entries/:id', title: 'Contra Entry' }),
  route({ path: 'accounting/bank-reconciliation', title: 'Bank Reconciliation' }),
  route({ path: 'accounting/bank-reconciliation/:id', title: 'Bank Reconciliation' }),
  route({ path: 'expenses', title: 'Expenses' }),
  route({ path: 'deliveries', title: 'Deliveries', permission: 'deliveries.view' }),
  route({ path: 'reports/accounts-ledger', title: 'Accounts Ledger' }),
  route({ path: 'reports/party-ledger', title: 'Party Ledger' }),
  route({ path: 'reports/stock-ledger', title: 'Stock Ledger' }),
  route({ path: 'reports/sales-register', title: 'Sales Register', tabTitle: 'Sales Register' }),
  route({ path: 'reports/sales-summary', title: 'Sales Summary', tabTitle: 'Sales Summary' }),
  route({ path: 'reports/purchase-register', title: 'Purchase Register' }),
  route({ path: 'reports/purchase-summary', title: 'Purchase Summary' }),
  route({ path: 'reports/profit-loss', title: 'Profit & Loss', fullPage: true }),
  route({ path: 'reports/receipt-register', title: 'Receipt Register' }),
  route({ path: 'reports/payment-register', title: 'Payment Register' }),
  route({ path: 'tax/returns', title: 'GST Register' }),
  route({ path: 'tax/analysis', title: 'Tax Analysis' }),
  route({ path: 'tax/tds-tcs', title: 'TDS / TCS' }),
]

export function findBusinessRoute(name: string): BusinessRoute | undefined {
  return businessRoutes.find((r) => r.name === name)
}
