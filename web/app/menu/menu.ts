// The sidebar: fixed entries and the rules that decide which of them a user sees.

export interface MenuLink {
  path: string
  label: string
  icon?: string
  permission?: string
  desktopOnly?: boolean
  requiresTax?: boolean
  disabled?: boolean
  badge?: string
  sectionLabel?: string
}

export type MenuEntry =
  | ({ type: 'item' } & MenuLink)
  | { type: 'group'; label: string; icon: string; children: readonly MenuLink[] }
  | { type: 'separator' }

const SOON = { disabled: true, badge: 'Soon' } as const
const GENERAL_SETTINGS_PERMISSION = 'admin.settings,lock_financial_year,bypass_fy_lock,platform.manage_settings'

export const menuEntries: readonly MenuEntry[] = [
  { type: 'item', path: '/', label: 'Dashboard', icon: 'pi pi-home', permission: 'dashboard.view' },
  { type: 'separator' },
  {
    type: 'group',
    label: 'Sales',
    icon: 'pi pi-shopping-cart',
    children: [
      { path: '/sales/quotations', label: 'Quotations', permission: 'quotations.view' },
      { path: '/sales/orders', label: 'Orders', permission: 'sales_orders.view' },
      { path: '/sales/invoices', label: 'Invoices', permission: 'sales_invoices.view' },
      { path: '/sales/returns', label: 'Returns', permission: 'sales_returns.view' },
      { path: '/sales/payment-receipts', label: 'Receipts', permission: 'payment_receipts.view' },
      { path: '/sales/credit-notes', label: 'Credit Notes', permission: 'credit_notes.view' },
    ],
  },
  {
    type: 'group',
    label: 'POS',
    icon: 'pi pi-desktop',
    children: [
      { path: '/pos/invoices', label: 'POS Invoices', permission: 'pos.view' },
      { path: '/pos/day-close', label: 'POS Day Close', permission: 'pos.convert' },
      { path: '/pos/shifts', label: 'POS Shifts', permission: 'pos.view' },
    ],
  },
  { type: 'item', path: '/deliveries', label: 'Deliveries', icon: 'pi pi-truck', permission: 'deliveries.view' },
  {
    type: 'item',
    path: '/sales/approvals',
    label: 'Approvals',
    icon: 'pi pi-check-square',
    permission: 'payment_receipts.approve,sales_returns.approve',
  },
  {
    type: 'group',
    label: 'Purchase',
    icon: 'pi pi-box',
    children: [
      { path: '/purchase/orders', label: 'Orders', permission: 'purchase_orders.view' },
      { path: '/purchase/invoices', label: 'Invoices', permission: 'purchase_invoices.view' },
      { path: '/purchase/returns', label: 'Returns', permission: 'purchase_returns.view' },
      { path: '/purchase/bill-payments', label: 'Bill Payments', permission: 'bill_payments.view' },
      { path: '/purchase/debit-notes', label: 'Debit Notes', permission: 'debit_notes.view' },
    ],
  },
  {
    type: 'group',
    label: 'Inventory',
    icon: 'pi pi-warehouse',
    children: [
      { path: '/inventory/items', label: 'Items', permission: 'items.view' },
      { path: '/inventory/stock', label: 'Stock', permission: 'stock.view' },
      { path: '/inventory/replenishment', label: 'Replenishment', permission: 'stock.view' },
    ],
  },
  {
    type: 'group',
    label: 'Store',
    icon: 'pi pi-globe',
    children: [
      { path: '/store/customers', label: 'Customers', permission: 'store.view' },
      { path: '/store/items', label: 'Items', permission: 'store.view' },
      { path: '/store/online-orders', label: 'Online Orders', permission: 'store.view' },
      { path: '/store/settings', label: 'Settings', permission: 'store.settings' },
    ],
  },
  { type: 'separator' },
  {
    type: 'group',
    label: 'Accounting',
    icon: 'pi pi-calculator',
    children: [
      { path: '/accounting/journal-entries', label: 'Journal Entries', ...SOON },
      { path: '/accounting/contra-entries', label: 'Contra Entries', ...SOON },
      { path: '/accounting/bank-reconciliation', label: 'Bank Reconciliation', ...SOON },
      { path: '/expenses', label: 'Expenses', permission: 'expenses.view' },
      { path: '/cheques', label: 'Cheque Register', permission: 'cheques.view' },
    ],
  },
  {
    type: 'group',
    label: 'Reports',
    icon: 'pi pi-chart-bar',
    children: [
      { path: '/reports/sales-register', label: 'Sales Register', permission: 'sales_register.view' },
      { path: '/reports/sales-summary', label: 'Sales Summary', permission: 'sales_register.view' },
      { path: '/reports/purchase-register', label: 'Purchase Register', permission: 'purchase_register.view' },
      { path: '/reports/purchase-summary', label: 'Purchase Summary', permission: 'purchase_register.view' },
      { path: '/reports/receipt-register', label: 'Receipt Register', permission: 'party_ledger.view' },
      { path: '/reports/payment-register', label: 'Payment Register', permission: 'party_ledger.view' },
      { path: '/reports/stock-ledger', label: 'Stock Ledger', permission: 'stock_ledger.view', sectionLabel: 'Ledgers' },
      { path: '/reports/accounts-ledger', label: 'Accounts Ledger', permission: 'accounts_ledger.view', sectionLabel: 'Ledgers' },
      { path: '/reports/party-ledger', label: 'Party Ledger', permission: 'party_ledger.view', sectionLabel: 'Ledgers' },
      { path: '/reports/profit-loss', label: 'Profit & Loss', permission: 'profit_loss.view', sectionLabel: 'Ledgers' },
      { path: '/tax/returns', label: 'GST Register', permission: 'gst_reports.view', requiresTax: true, sectionLabel: 'GST & Tax' },
      { path: '/tax/analysis', label: 'Tax Analysis', permission: 'gst_reports.view', requiresTax: true, sectionLabel: 'GST & Tax' },
      { path: '/tax/tds-tcs', label: 'TDS / TCS', permission: 'tcs_tds.view', requiresTax: true, sectionLabel: 'GST & Tax' },
    ],
  },
  { type: 'separator' },
  {
    type: 'group',
    label: 'Communication',
    icon: 'pi pi-megaphone',
    children: [
      { path: '/communications/broadcasts', label: 'Broadcasts', ...SOON },
      { path: '/communications/reminders', label: 'Reminders', permission: 'reminders.view' },
      { path: '/communications/promotions', label: 'Promotions', ...SOON },
      { path: '/communications/report', label: 'Report', permission: 'admin.settings' },
      { path: '/communications/settings', label: 'Settings', permission: 'admin.settings' },
    ],
  },
  {
    type: 'group',
    label: 'Master Data',
    icon: 'pi pi-database',
    children: [
      { path: '/master/parties', label: 'Parties', permission: 'parties.view' },
      { path: '/master/warehouses', label: 'Warehouses', permission: 'warehouses.view' },
      { path: '/master/taxes', label: 'Taxes', permission: 'taxes.view' },
      { path: '/master/units', label: 'Item Units', permission: 'units.view' },
      { path: '/master/item-categories', label: 'Item Categories', permission: 'item_categories.view' },
      { path: '/master/item-companies', label: 'Item Companies', permission: 'item_companies.view' },
      { path: '/master/price-categories', label: 'Price Categories', permission: 'price_categories.view' },
      { path: '/master/payment-methods', label: 'Payment Methods', permission: 'payment_methods.view' },
      { path: '/master/routes', label: 'Routes', permission: 'routes.view' },
      { path: '/master/transporters', label: 'Transporters', permission: 'transporters.view' },
    ],
  },
  { type: 'separator' },
  {
    type: 'group',
    label: 'Administration',
    icon: 'pi pi-shield',
    children: [
      { path: '/admin/user-management', label: 'User Management', permission: 'admin.access' },
      { path: '/admin/document-sequences', label: 'Document Sequences', permission: 'admin.access' },
      { path: '/admin/activity-logs', label: 'Activity Log', permission: 'activity_logs.view' },
    ],
  },
  {
    type: 'group',
    label: 'HR & Payroll',
    icon: 'pi pi-users',
    children: [
      { path: '/hr/shift-schedule', label: 'Shift Schedule', permission: 'pos.schedule_manage' },
      { path: '/hr/attendance', label: 'Attendance' },
      { path: '/hr/employees', label: 'Employees' },
      { path: '/hr/payroll', label: 'Payroll', ...SOON },
    ],
  },
  {
    type: 'group',
    label: 'Settings',
    icon: 'pi pi-cog',
    children: [
      { path: '/settings/general', label: 'General Settings', permission: GENERAL_SETTINGS_PERMISSION },
      { path: '/settings/print', label: 'Print Settings', permission: 'admin.settings' },
      { path: '/settings/shortcuts', label: 'Keyboard Shortcuts', desktopOnly: true },
    ],
  },
]

export interface MenuContext {
  hasPermission(names: string): boolean
  desktop: boolean
  taxEnabled: boolean
}

/** A child as shown: `showSection` marks the first visible child of a run with that section label. */
export interface VisibleLink extends MenuLink {
  showSection: boolean
}

export type VisibleEntry =
  | ({ type: 'item' } & MenuLink)
  | { type: 'group'; label: string; icon: string; children: VisibleLink[] }
  | { type: 'separator' }

function childVisible(child: MenuLink, ctx: MenuContext): boolean {
  if (child.desktopOnly && !ctx.desktop) return false
  if (child.disabled) return true
  if (child.requiresTax && !ctx.taxEnabled) return false
  return !child.permission || ctx.hasPermission(child.permission)
}

export function visibleMenu(entries: readonly MenuEntry[], ctx: MenuContext): VisibleEntry[] {
  const shown: VisibleEntry[] = []
  for (const entry of entries) {
    if (entry.type === 'separator') {
      shown.push(entry)
    } else if (entry.type === 'item') {
      if (!entry.permission || ctx.hasPermission(entry.permission)) shown.push(entry)
    } else {
      const children = entry.children.filter((c) => childVisible(c, ctx))
      if (children.length === 0) continue
      let previousSection: string | undefined
      const marked = children.map((c) => {
        const showSection = c.sectionLabel !== undefined && c.sectionLabel !== previousSection
        previousSection = c.sectionLabel
        return { ...c, showSection }
      })
      shown.push({ type: 'group', label: entry.label, icon: entry.icon, children: marked })
    }
  }
  // A separator only stands between two shown entries.
  return shown.filter(
    (e, i) => e.type !== 'separator' || (i > 0 && i < shown.length - 1 && shown[i - 1].type !== 'separator' && !isTrailing(shown, i)),
  )
}

function isTrailing(list: VisibleEntry[], index: number): boolean {
  return list.slice(index + 1).every((e) => e.type === 'separator')
}

