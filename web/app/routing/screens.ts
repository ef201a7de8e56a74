import type { GetPath, ResourceName } from '@api/moduleClients'
import type { Column, ExportFormat, ListScreen, RecordScreen, ReportScreen, ScreenSpec } from './screenTypes'

// What each generic screen shows, by route name. A page file of the same name takes precedence.

const col = (header: string, fields: string | readonly string[], kind: Column['kind'] = 'text', sortBy?: string): Column => ({
  header,
  fields: typeof fields === 'string' ? [fields] : fields,
  kind,
  ...(sortBy ? { sortBy } : {}),
})

const DOCUMENT_COLUMNS: readonly Column[] = [
  col('Number', ['invoice_number', 'order_number', 'quotation_number', 'receipt_number', 'return_number', 'credit_note_number', 'debit_note_number', 'payment_number', 'bill_number', 'number', 'reference']),
  col('Date', ['invoice_date', 'order_date', 'quotation_date', 'receipt_date', 'return_date', 'bill_date', 'payment_date', 'date', 'created_at'], 'date', 'date'),
  col('Party', ['customer_name', 'vendor_name', 'party_name'], 'party'),
  col('Amount', ['bill_amount', 'grand_total', 'total_amount', 'amount', 'total'], 'money', 'amount'),
  col('Status', ['status', 'approval_status'], 'status'),
]

const MASTER_COLUMNS: readonly Column[] = [
  col('Name', ['name', 'title'], 'text', 'name'),
  col('Code', ['code', 'short_name', 'sku', 'hsn_code']),
  col('Active', 'is_active', 'flag'),
]

const ALL_EXPORTS: readonly ExportFormat[] = ['csv', 'xlsx', 'pdf']

const REPORT_COLUMNS: readonly Column[] = [
  col('Date', 'date', 'date'),
  col('Number', 'number'),
  col('Party', 'party'),
  col('Taxable Value', 'taxable_value', 'money'),
  col('Tax', 'tax_amount', 'money'),
  col('Bill Amount', 'bill_amount', 'money'),
]

function documentScreens(route: string, resource: ResourceName, printDocument?: ListScreen['printDocument']): Record<string, ScreenSpec> {
  const record = (mode: RecordScreen['mode']): RecordScreen => ({ kind: 'record', source: { resource }, mode, listRoute: route })
  return {
    [route]: {
      kind: 'list',
      source: { resource },
      columns: DOCUMENT_COLUMNS,
      dates: true,
      createRoute: `${route}-create`,
      editRoute: `${route}-edit`,
      ...(printDocument ? { printDocument } : {}),
    },
    [`${route}-create`]: record('create'),
    [`${route}-edit`]: record('edit'),
  }
}

const master = (resource: ResourceName, columns: readonly Column[] = MASTER_COLUMNS): ListScreen => ({
  kind: 'list',
  source: { resource },
  columns,
})

const report = (path: GetPath, exportFormats: readonly ExportFormat[] = ALL_EXPORTS, columns = REPORT_COLUMNS): ReportScreen => ({
  kind: 'report',
  variants: [{ label: '', path, exportFormats }],
  columns,
  dates: true,
  print: exportFormats.length > 0,
})

const placeholder: ScreenSpec = { kind: 'placeholder' }

/** GSTR-3B: its tables by tax head. */
const GST_HEAD_COLUMNS: readonly Column[] = [
  col('Table', 'table'),
  col('Description', 'description'),
  col('Taxable Value', 'taxable_value', 'money'),
  col('IGST', 'igst', 'money'),
  col('CGST', 'cgst', 'money'),
  col('SGST', 'sgst', 'money'),
  col('Cess', 'cess', 'money'),
]

export const screens: Record<string, ScreenSpec> = {
  'settings-profile': {
    kind: 'settings',
    sections: [
      { key: 'profile', label: 'Profile', read: 'GET auth/profile', write: 'PUT auth/profile' },
      { key: 'sessions', label: 'Sessions', read: 'GET auth/sessions' },
    ],
  },
  'settings-general': {
    kind: 'settings',
    sections: [
      { key: 'company', label: 'Company', read: 'GET admin/settings/company', write: 'PUT admin/settings/company' },
      { key: 'tax', label: 'Tax', read: 'GET admin/settings/tax', write: 'PUT admin/settings/tax' },
      { key: 'sales', label: 'Sales', read: 'GET admin/settings/sales', write: 'PUT admin/settings/sales' },
      { key: 'invoice', label: 'Invoice', read: 'GET admin/settings/invoice', write: 'PUT admin/settings/invoice' },
      { key: 'inventory', label: 'Inventory', read: 'GET admin/settings/inventory', write: 'PUT admin/settings/inventory' },
      { key: 'pricing', label: 'Pricing', read: 'GET admin/settings/pricing', write: 'PUT admin/settings/pricing' },
      { key: 'pos', label: 'POS', read: 'GET admin/settings/pos', write: 'PUT admin/settings/pos' },
      { key: 'dashboard', label: 'Dashboard', read: 'GET admin/settings/dashboard', write: 'PUT admin/settings/dashboard' },
      { key: 'system', label: 'System', device: true },
    ],
  },
  'settings-print': {
    kind: 'settings',
    sections: [{ key: 'print', label: 'Print', read: 'GET print-settings', write: 'PUT print-settings/branding' }],
  },
  'communications-broadcasts': master('broadcasts', [col('Name', ['name', 'title']), col('Status', 'status'), col('Created', 'created_at', 'datetime')]),
  'communications-broadcast-report': {
    kind: 'list',
    source: { endpoint: 'GET broadcasts/{id}/recipients', ids: ['id'] },
  },
  'communications-reminders': master('reminders', [col('Name', ['name', 'title']), col('Trigger', 'trigger_type'), col('Active', 'is_active', 'flag')]),
  'communications-report': { kind: 'list', source: { endpoint: 'GET settings/notifications/log' }, dates: true },
  'communications-settings': {
    kind: 'settings',
    sections: [
      { key: 'notifications', label: 'Notifications', read: 'GET settings/notifications', write: 'PUT settings/notifications' },
      { key: 'whatsapp', label: 'WhatsApp', read: 'GET admin/settings/whatsapp', write: 'PUT admin/settings/whatsapp' },
    ],
  },
  'store-customers': placeholder,
  'store-items': placeholder,
  'store-settings': placeholder,
  'store-online-orders': placeholder,
  'admin-user-management': master('admin/users', [col('Name', 'name'), col('Email', 'email'), col('Phone', 'phone'), col('Active', 'is_active', 'flag')]),
  'admin-activity-logs': {
    kind: 'list',
    source: { endpoint: 'GET admin/audit-logs' },
    columns: [col('When', 'created_at', 'datetime'), col('User', ['user_name', 'user']), col('Action', 'action'), col('Details', ['description', 'subject'])],
    dates: true,
  },
  'admin-document-sequences': { kind: 'list', source: { endpoint: 'GET admin/document-sequences' } },
  'master-price-categories': master('master/price-categories'),
  'master-routes': master('master/routes'),
  'master-transporters': master('master/transporters'),
  'master-payment-methods': master('master/payment-methods', [col('Name', 'name'), col('Type', 'type'), col('Active', 'is_active', 'flag')]),
  'master-item-categories': master('master/item-categories'),
  'master-item-companies': master('master/item-companies'),
  'master-units': master('master/units'),
  'master-taxes': master('master/taxes', [col('Name', 'name'), col('Rate %', 'rate', 'number'), col('Active', 'is_active', 'flag')]),
  'master-parties': {
    ...master('master/parties', [
      col('Name', 'name', 'text', 'name'),
      col('Phone', 'phone'),
      col('GSTIN', 'gstin'),
      col('Balance', ['balance', 'current_balance'], 'balance'),
      col('Active', 'is_active', 'flag'),
    ]),
    createRoute: 'master-parties-create',
    editRoute: 'master-parties-edit',
  },
  'master-warehouses': master('master/warehouses', [col('Name', 'name'), col('Code', 'code'), col('Address', 'address'), col('Active', 'is_active', 'flag')]),
  'master-variant-attributes': master('master/variant-attributes'),
  'inventory-items': master('master/items', [
    col('Name', 'name', 'text', 'name'),
    col('SKU', 'sku'),
    col('Category', 'category_name'),
    col('Sale Price', 'sale_price', 'money'),
    col('MRP', 'mrp', 'money'),
    col('Active', 'is_active', 'flag'),
  ]),
  'inventory-stock': {
    kind: 'list',
    source: { endpoint: 'GET master/inventory/warehouse-items' },
    columns: [
      col('Item', ['item_name', 'item_id']),
      col('SKU', 'sku'),
      col('Warehouse', ['warehouse_name', 'warehouse_id']),
      col('Stock', 'current_stock', 'number'),
      col('Unit', 'unit_name'),
      col('Value', 'stock_value', 'money'),
      col('Reorder Level', 'threshold_qty', 'number'),
    ],
    warehouseFilter: true,
  },
  'inventory-replenishment': { kind: 'list', source: { endpoint: 'GET stock/replenishment/queue' } },
  ...documentScreens('sales-invoices', 'sales/invoices', 'sales-invoice'),
  ...documentScreens('sales-orders', 'sales/orders'),
  ...documentScreens('sales-quotations', 'sales/quotations'),
  ...documentScreens('sales-payment-receipts', 'sales/payment-receipts'),
  ...documentScreens('sales-returns', 'sales/returns'),
  ...documentScreens('sales-credit-notes', 'sales/credit-notes'),
  'sales-pos-invoices': {
    kind: 'list',
    source: { resource: 'sales/pos-invoices' },
    columns: DOCUMENT_COLUMNS,
    dates: true,
    editRoute: 'sales-pos-invoices-edit',
  },
  'sales-pos-day-close': { kind: 'list', source: { resource: 'sales/pos-invoices' }, columns: DOCUMENT_COLUMNS, dates: true },
  'sales-pos-shifts': {
    kind: 'list',
    source: { endpoint: 'GET sales/pos/shifts' },
    columns: [col('Opened', ['opened_at', 'started_at', 'created_at'], 'datetime'), col('Closed', ['closed_at', 'ended_at'], 'datetime'), col('Cashier', ['user_name', 'cashier_name']), col('Status', 'status')],
    dates: true,
  },
  'sales-pos-invoices-create': { kind: 'record', source: { resource: 'sales/pos-invoices' }, mode: 'create', listRoute: 'sales-pos-invoices' },
  'sales-pos-invoices-edit': { kind: 'record', source: { resource: 'sales/pos-invoices' }, mode: 'edit', listRoute: 'sales-pos-invoices' },
  'pos-shift-schedule': { kind: 'list', source: { endpoint: 'GET admin/shift-assignments' } },
  'hr-attendance': placeholder,
  'hr-employees': placeholder,
  'sales-approvals': {
    kind: 'list',
    source: { resource: 'sales/payment-receipts' },
    columns: DOCUMENT_COLUMNS,
    dates: true,
    params: { approval_status: 'pending' },
  },
  cheques: {
    kind: 'list',
    source: { resource: 'sales/payment-receipts' },
    columns: DOCUMENT_COLUMNS,
    dates: true,
    params: { is_cheque: 1 },
  },
  ...documentScreens('purchase-orders', 'purchase/orders'),
  ...documentScreens('purchase-invoices', 'purchase/invoices'),
  ...documentScreens('purchase-returns', 'purchase/returns'),
  ...documentScreens('purchase-bill-payments', 'purchase/bill-payments'),
  ...documentScreens('purchase-debit-notes', 'purchase/debit-notes'),
  'accounting-journal-entries': {
    kind: 'list',
    source: { resource: 'accounting/journal-entries' },
    columns: DOCUMENT_COLUMNS,
    dates: true,
    createRoute: 'accounting-journal-entries-create',
    showRoute: 'accounting-journal-entries-show',
  },
  'accounting-journal-entries-create': { kind: 'record', source: { resource: 'accounting/journal-entries' }, mode: 'create', listRoute: 'accounting-journal-entries' },
  'accounting-journal-entries-show': { kind: 'record', source: { resource: 'accounting/journal-entries' }, mode: 'show', listRoute: 'accounting-journal-entries' },
  'accounting-contra-entries': {
    kind: 'list',
    source: { resource: 'accounting/contra-entries' },
    columns: DOCUMENT_COLUMNS,
    dates: true,
    showRoute: 'accounting-contra-entries-show',
  },
  'accounting-contra-entries-show': { kind: 'record', source: { resource: 'accounting/contra-entries' }, mode: 'show', listRoute: 'accounting-contra-entries' },
  'accounting-bank-reconciliation': {
    kind: 'list',
    source: { resource: 'accounting/bank-reconciliations' },
    dates: true,
    showRoute: 'accounting-bank-reconciliation-show',
  },
  'accounting-bank-reconciliation-show': {
    kind: 'record',
    source: { resource: 'accounting/bank-reconciliations' },
    mode: 'show',
    listRoute: 'accounting-bank-reconciliation',
  },
  expenses: {
    kind: 'list',
    source: { resource: 'expenses' },
    columns: [col('Date', ['expense_date', 'date'], 'date'), col('Category', ['category_name', 'expense_category_name']), col('Amount', 'amount', 'money'), col('Notes', ['narration', 'notes'])],
    dates: true,
  },
  deliveries: {
    kind: 'list',
    source: { resource: 'deliveries' },
    columns: [col('Invoice', ['invoice_number', 'number']), col('Customer', 'customer_name'), col('Status', 'status'), col('Assigned To', ['assigned_to_name', 'agent_name'])],
    dates: true,
  },
  'reports-accounts-ledger': report('reports/accounts-ledger'),
  'reports-party-ledger': {
    ...report('reports/party-ledger', [], [
      col('Date', 'date', 'date'),
      col('Type', 'type'),
      col('Number', 'number'),
      col('Debit', 'debit', 'money'),
      col('Credit', 'credit', 'money'),
      col('Balance', 'balance', 'balance'),
    ]),
    party: true,
  },
  'reports-stock-ledger': {
    kind: 'report',
    variants: [
      { label: 'Stock', path: 'reports/stock-ledger', exportFormats: ALL_EXPORTS },
      {
        label: 'Stock Valuation',
        path: 'reports/stock-ledger',
        params: { view: 'valuation' },
        exportFormats: ALL_EXPORTS,
        columns: [
          col('Warehouse', 'warehouse_name'),
          col('Item', 'item_name'),
          col('SKU', 'sku'),
          col('Opening Qty', 'opening_qty', 'number'),
          col('Opening Value', 'opening_value', 'money'),
          col('Purchased Qty', 'purchased_qty', 'number'),
          col('Purchase Value', 'purchase_value', 'money'),
          col('Sold Qty', 'sold_qty', 'number'),
          col('Closing Qty', 'closing_qty', 'number'),
          col('Average Cost', 'average_cost', 'money'),
          col('Closing Value', 'closing_value', 'money'),
        ],
      },
    ],
    columns: [
      col('Warehouse', 'warehouse_name'),
      col('Item', 'item_name'),
      col('SKU', 'sku'),
      col('Stock', 'current_stock', 'number'),
      col('Reorder Level', 'threshold_qty', 'number'),
    ],
    dates: true,
    print: true,
  },
  'reports-sales-register': report('reports/sales-register'),
  'reports-sales-summary': {
    kind: 'report',
    variants: [{ label: '', path: 'reports/sales-summary/rows', exportBase: 'reports/sales-summary', exportFormats: ALL_EXPORTS }],
    columns: [
      col('Date', 'date', 'date'),
      col('Invoices', 'invoices', 'number'),
      col('Taxable Value', 'taxable_value', 'money'),
      col('Tax', 'tax_amount', 'money'),
      col('Bill Amount', 'bill_amount', 'money'),
    ],
    dates: true,
    print: true,
  },
  'reports-purchase-register': report('reports/purchase-register'),
  'reports-purchase-summary': {
    kind: 'report',
    variants: [{ label: '', path: 'reports/purchase-summary/rows', exportBase: 'reports/purchase-summary', exportFormats: ALL_EXPORTS }],
    columns: REPORT_COLUMNS,
    dates: true,
    print: true,
  },
  // Exports of the statement as shown; no print preview of its own.
  'reports-profit-loss': { ...report('reports/profit-loss', ['csv', 'xlsx'], [col('Head', 'head'), col('Amount', 'amount', 'money')]), print: false },
  'reports-receipt-register': report('reports/payment-register/sales'),
  'reports-payment-register': report('reports/payment-register/purchase'),
  'tax-returns': {
    kind: 'report',
    variants: [
      {
        label: 'GSTR-1',
        path: 'reports/gst/gstr1',
        exportFormats: [...ALL_EXPORTS, 'json'],
        columns: [
          col('Section', 'section'),
          col('Date', 'date', 'date'),
          col('Number', 'number'),
          col('Party', 'party'),
          col('GSTIN', 'gstin'),
          col('Place of Supply', 'place_of_supply'),
          col('Rate %', 'rate', 'number'),
          col('Taxable Value', 'taxable_value', 'money'),
          col('IGST', 'igst', 'money'),
          col('CGST', 'cgst', 'money'),
          col('SGST', 'sgst', 'money'),
          col('Cess', 'cess', 'money'),
          col('Invoice Value', 'invoice_value', 'money'),
        ],
      },
      { label: 'GSTR-2', path: 'reports/gst/gstr2', exportFormats: ALL_EXPORTS },
      { label: 'GSTR-3B', path: 'reports/gst/gstr3b', exportFormats: ALL_EXPORTS, columns: GST_HEAD_COLUMNS },
      { label: 'GSTR-9', path: 'reports/gst/gstr9', exportFormats: ALL_EXPORTS },
    ],
    columns: REPORT_COLUMNS,
    dates: true,
    print: true,
  },
  'tax-analysis': {
    kind: 'report',
    variants: [
      { label: 'Tax Summary', path: 'reports/gst/tax-summary', exportFormats: ['csv', 'xlsx'] },
      {
        label: 'HSN Summary',
        path: 'reports/gst/hsn-summary',
        exportFormats: ['csv', 'xlsx'],
        columns: [
          col('HSN', 'hsn'),
          col('Description', 'description'),
          col('UQC', 'uqc'),
          col('Rate %', 'rate', 'number'),
          col('Quantity', 'quantity', 'number'),
          col('Taxable Value', 'taxable_value', 'money'),
          col('IGST', 'igst', 'money'),
          col('CGST', 'cgst', 'money'),
          col('SGST', 'sgst', 'money'),
          col('Cess', 'cess', 'money'),
          col('Total Value', 'total_value', 'money'),
        ],
      },
    ],
    columns: REPORT_COLUMNS,
    dates: true,
  },
  'tax-tds-tcs': {
    kind: 'report',
    variants: [
      { label: 'TCS Collected', path: 'reports/tcs-tds/tcs-collected' },
      { label: 'TCS Receivable', path: 'reports/tcs-tds/tcs-receivable' },
      { label: 'TDS Payable', path: 'reports/tcs-tds/tds-payable' },
    ],
    columns: REPORT_COLUMNS,
    dates: true,
  },
}
