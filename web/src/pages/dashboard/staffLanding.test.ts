import { describe, expect, it } from 'vitest'
import { menuEntries, visibleMenu } from '@app/menu/menu'
import { landingLinks } from './staffLanding'

// The demo service's cashier role, and a user who may do nothing at all.
const CASHIER = ['pos.view', 'pos.create', 'pos.edit', 'pos.discount', 'pos.convert', 'parties.view', 'parties.create', 'items.view', 'stock.view', 'credit_notes.view']

function linksFor(permissions: readonly string[]): string[] {
  const has = (names: string) => names.split(',').some((n) => permissions.includes(n.trim()))
  const menu = visibleMenu(menuEntries, { hasPermission: has, desktop: false, taxEnabled: true })
  return landingLinks(menu, has('pos.create')).map((l) => `${l.group ? `${l.group} › ` : ''}${l.label} ${l.path}`)
}

describe('what a user without the dashboard lands on', () => {
  it.each<[string, readonly string[], string[]]>([
    [
      'a cashier: the POS first, then the screens of the role; no greyed-out entries, no dashboard',
      CASHIER,
      [
        'POS › POS Terminal /pos',
        'Sales › Credit Notes /sales/credit-notes',
        'POS › POS Invoices /pos/invoices',
        'POS › POS Day Close /pos/day-close',
        'POS › POS Shifts /pos/shifts',
        'Inventory › Items /inventory/items',
        'Inventory › Stock /inventory/stock',
        'Inventory › Replenishment /inventory/replenishment',
        'Master Data › Parties /master/parties',
        'HR & Payroll › Attendance /hr/attendance',
        'HR & Payroll › Employees /hr/employees',
      ],
    ],
    ['a user who may not sell', ['parties.view'], ['Master Data › Parties /master/parties', 'HR & Payroll › Attendance /hr/attendance', 'HR & Payroll › Employees /hr/employees']],
  ])('%s', (_name, permissions, expected) => {
    expect(linksFor(permissions)).toEqual(expected)
  })
})
