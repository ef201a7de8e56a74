import { describe, expect, it } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import { pageExists, resolvePage } from './pages'
import { businessRoutes, findBusinessRoute, routeNameFor } from './routeTable'
import { buildRoutes } from './router'
import { menuEntries } from '@app/menu/menu'

describe('route names', () => {
  it.each<[string, string]>([
    ['', 'home'],
    ['sales/invoices', 'sales-invoices'],
    ['sales/invoices/create', 'sales-invoices-create'],
    ['sales/invoices/:id/edit', 'sales-invoices-edit'],
    ['accounting/journal-entries/:id', 'accounting-journal-entries-show'],
    ['bulk-print', 'bulk-print'],
  ])('%s → %s', (path, name) => {
    expect(routeNameFor(path)).toBe(name)
  })

  it.each<[string, string, string | undefined]>([
    ['communications/broadcasts/:id/report', 'communications-broadcast-report', 'broadcasts.view'],
    ['pos/invoices', 'sales-pos-invoices', undefined],
    ['pos/day-close', 'sales-pos-day-close', 'pos.view'],
    ['pos/invoices/:id/edit', 'sales-pos-invoices-edit', undefined],
    ['hr/shift-schedule', 'pos-shift-schedule', 'pos.schedule_manage'],
  ])('exception %s is %s', (path, name, permission) => {
    const route = businessRoutes.find((r) => r.path === path)
    expect(route?.name).toBe(name)
    expect(route?.permission).toBe(permission)
  })

  it('names and paths are unique', () => {
    expect(new Set(businessRoutes.map((r) => r.name)).size).toBe(businessRoutes.length)
    expect(new Set(businessRoutes.map((r) => r.path)).size).toBe(businessRoutes.length)
  })

  it.each<[string, string, boolean, boolean]>([
    ['sales-orders-create', 'New Sales Order', true, false],
    ['purchase-debit-notes-edit', 'Edit Debit Note', true, false],
    ['reports-profit-loss', 'Profit & Loss', true, false],
    ['sales-pos-invoices-create', 'New POS Invoice', false, true],
    ['tax-tds-tcs', 'TDS / TCS', false, false],
  ])('%s is "%s"', (name, title, fullPage, noTab) => {
    const route = findBusinessRoute(name)
    expect(route?.title).toBe(title)
    expect(route?.fullPage === true).toBe(fullPage)
    expect(route?.noTab === true).toBe(noTab)
  })
})

describe('pages', () => {
  it('every business route has its own page or a described screen; only home is the dashboard', () => {
    const dashboards = businessRoutes.filter((r) => {
      const resolved = resolvePage(r.page, r.name)
      return !resolved.screen && !pageExists(r.page)
    })
    expect(dashboards.map((r) => r.name)).toEqual([])
    expect(findBusinessRoute('home')?.page).toBe('dashboard/DashboardPage')
    expect(pageExists('dashboard/DashboardPage')).toBe(true)
  })

  it('a page name with no page and no screen falls back to the dashboard', () => {
    const resolved = resolvePage('nowhere/IndexPage', 'no-such-route')
    expect(resolved.screen).toBeUndefined()
  })
})

describe('router table', () => {
  const router = createRouter({ history: createMemoryHistory(), routes: buildRoutes() })

  it.each<[string, string]>([
    ['/settings', '/settings/profile'],
    ['/profile', '/settings/profile'],
    ['/profile/sessions', '/settings/profile?tab=sessions'],
    ['/admin/settings', '/settings/general'],
  ])('%s redirects to %s', (from, to) => {
    const redirect = router.resolve(from).matched[0]?.redirect
    expect(router.resolve(redirect as string).fullPath).toBe(to)
  })

  it.each<[string, string]>([
    ['/nope/at/all', 'not-found'],
    ['/pos', 'pos'],
    ['/reports/print-preview', 'report-print-preview'],
    ['/print/bulk-preview', 'bulk-print-preview'],
    ['/sales/invoices/12/edit', 'sales-invoices-edit'],
    ['/', 'home'],
  ])('%s resolves to %s', (path, name) => {
    expect(router.resolve(path).name).toBe(name)
  })

  it('every menu entry leads to a route', () => {
    const paths = menuEntries.flatMap((e) => (e.type === 'item' ? [e] : e.type === 'group' ? e.children : []))
    const lost = paths.filter((e) => !e.disabled && router.resolve(e.path).name === 'not-found').map((e) => e.path)
    expect(lost).toEqual([])
  })
})
