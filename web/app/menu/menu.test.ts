import { describe, expect, it } from 'vitest'
import { menuEntries, visibleMenu } from './menu'
import type { MenuContext, VisibleEntry } from './menu'

function context(over: Partial<MenuContext> & { permissions?: string[]; owner?: boolean } = {}): MenuContext {
  const permissions = over.permissions ?? []
  return {
    hasPermission: (names) => over.owner === true || names.split(',').some((n) => permissions.includes(n.trim())),
    desktop: over.desktop ?? false,
    taxEnabled: over.taxEnabled ?? true,
  }
}

function labels(entries: VisibleEntry[]): string[] {
  return entries.map((e) => (e.type === 'separator' ? '---' : e.label))
}

function group(entries: VisibleEntry[], label: string) {
  const found = entries.find((e) => e.type === 'group' && e.label === label)
  return found && found.type === 'group' ? found : undefined
}

describe('menu filtering', () => {
  it('an owner in the desktop host sees every entry, separators after Dashboard, Store, Reports and Master Data', () => {
    const shown = visibleMenu(menuEntries, context({ owner: true, desktop: true }))
    expect(labels(shown)).toEqual([
      'Dashboard', '---', 'Sales', 'POS', 'Deliveries', 'Approvals', 'Purchase', 'Inventory', 'Store', '---',
      'Accounting', 'Reports', '---', 'Communication', 'Master Data', '---', 'Administration', 'HR & Payroll', 'Settings',
    ])
    expect(group(shown, 'Settings')?.children.map((c) => c.label)).toContain('Keyboard Shortcuts')
  })

  it('tax off hides the "GST & Tax" entries and their label; Reports stays', () => {
    const reports = group(visibleMenu(menuEntries, context({ owner: true, taxEnabled: false })), 'Reports')
    expect(reports).toBeDefined()
    const children = reports!.children
    expect(children.map((c) => c.label)).not.toContain('GST Register')
    expect(children.filter((c) => c.showSection).map((c) => c.sectionLabel)).toEqual(['Ledgers'])
  })

  it('section labels stand above the first visible child of their run', () => {
    const reports = group(visibleMenu(menuEntries, context({ permissions: ['accounts_ledger.view', 'tcs_tds.view'] })), 'Reports')!
    expect(reports.children.map((c) => [c.label, c.showSection])).toEqual([
      ['Accounts Ledger', true],
      ['TDS / TCS', true],
    ])
  })

  it('outside the desktop host "Keyboard Shortcuts" is absent', () => {
    const settings = group(visibleMenu(menuEntries, context({ owner: true })), 'Settings')!
    expect(settings.children.map((c) => c.label)).toEqual(['General Settings', 'Print Settings'])
  })

  it('a user holding only payment_receipts.approve sees Approvals, disabled entries, and no dangling separators', () => {
    const shown = visibleMenu(menuEntries, context({ permissions: ['payment_receipts.approve'] }))
    expect(labels(shown)).toEqual(['Approvals', '---', 'Accounting', '---', 'Communication', '---', 'HR & Payroll'])
    expect(group(shown, 'Accounting')!.children.map((c) => [c.label, c.disabled, c.badge])).toEqual([
      ['Journal Entries', true, 'Soon'],
      ['Contra Entries', true, 'Soon'],
      ['Bank Reconciliation', true, 'Soon'],
    ])
    // Entries without a permission show for everyone.
    expect(group(shown, 'HR & Payroll')!.children.map((c) => c.label)).toEqual(['Attendance', 'Employees', 'Payroll'])
  })

  it('a group shows only its permitted children', () => {
    const sales = group(visibleMenu(menuEntries, context({ permissions: ['sales_invoices.view', 'credit_notes.view'] })), 'Sales')!
    expect(sales.children.map((c) => c.label)).toEqual(['Invoices', 'Credit Notes'])
  })
})
