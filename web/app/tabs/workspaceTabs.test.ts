import { beforeEach, describe, expect, it } from 'vitest'
import { clearWorkspaceTabs, handOverTab, moduleOf, moveTab, neighbourIndex, openTab, pathAfterClosing, readStoredTabs, storeTabs, tabTitle, workspaceTabsEnabled } from './workspaceTabs'
import type { WorkspaceTab } from './workspaceTabs'

const tab = (path: string, title = path, pinned = false): WorkspaceTab => ({ path, title, pinned })

describe('tab titles', () => {
  it.each<[{ tabTitle?: string; title?: string }, string | undefined, string]>([
    [{ title: 'Sales Invoices' }, undefined, 'Invoices'],
    [{ title: 'New Sales Invoice' }, undefined, 'New Invoice'],
    [{ title: 'User Management' }, undefined, 'User'],
    [{ title: 'Master Items' }, undefined, 'Items'],
    [{ title: 'SALES sales Orders' }, undefined, 'sales Orders'],
    [{ tabTitle: 'Quick Sale', title: 'Sales Invoices' }, undefined, 'Quick Sale'],
    // A route that names its tab keeps the name whole.
    [{ tabTitle: 'Sales Register', title: 'Sales Register' }, undefined, 'Sales Register'],
    [{ tabTitle: 'User Management', title: 'User Management' }, undefined, 'User Management'],
    [{}, 'sales-orders', 'sales-orders'],
    [{}, undefined, 'Untitled'],
  ])('%j / %s → %s', (meta, name, expected) => {
    expect(tabTitle(meta, name)).toBe(expected)
  })
})

describe('opening tabs', () => {
  it('a new Sales Invoices tab opens right after the Sales Orders tab', () => {
    const tabs = [tab('/sales/orders', 'Orders'), tab('/master/parties'), tab('/purchase/orders'), tab('/sales-report')]
    const next = openTab(tabs, '/sales/invoices', tabTitle({ title: 'Sales Invoices' }))
    expect(next.map((t) => t.path)).toEqual(['/sales/orders', '/sales/invoices', '/master/parties', '/purchase/orders', '/sales-report'])
    expect(next[1]).toEqual({ path: '/sales/invoices', title: 'Invoices', pinned: false })
  })

  it('goes after the last tab of its module, else at the end', () => {
    const tabs = [tab('/sales/orders'), tab('/sales/returns/7/edit'), tab('/expenses')]
    expect(openTab(tabs, '/sales/orders/create', 'New').map((t) => t.path)).toEqual([
      '/sales/orders', '/sales/returns/7/edit', '/sales/orders/create', '/expenses',
    ])
    expect(openTab(tabs, '/reports/profit-loss', 'P&L').at(-1)?.path).toBe('/reports/profit-loss')
  })

  it('a route already open is updated in place, query and title included', () => {
    const tabs = [tab('/sales/invoices?page=2', 'Invoices', true), tab('/expenses')]
    expect(openTab(tabs, '/sales/invoices?page=3', 'Invoices*')).toEqual([
      { path: '/sales/invoices?page=3', title: 'Invoices*', pinned: true },
      tab('/expenses'),
    ])
  })

  it('module is the first two path segments', () => {
    expect(moduleOf('/sales/invoices/5/edit?x=1')).toBe('/sales')
    expect(moduleOf('/expenses?from=1')).toBe('/expenses')
  })
})

describe('closing and moving', () => {
  const tabs = [tab('/a'), tab('/b'), tab('/c')]

  it.each<[number, string]>([
    [1, '/a'],
    [0, '/b'],
  ])('closing tab %i goes to %s', (index, target) => {
    expect(pathAfterClosing(tabs, index)).toBe(target)
  })

  it('closing the only tab goes home', () => {
    expect(pathAfterClosing([tab('/a')], 0)).toBe('/')
  })

  it.each<[number, number, 1 | -1, number]>([
    [3, 2, 1, 0],
    [3, 0, -1, 2],
    [3, 1, 1, 2],
    [3, -1, 1, 0],
    [3, -1, -1, 2],
    [0, -1, 1, -1],
  ])('of %i tabs from %i step %i → %i', (count, from, step, expected) => {
    expect(neighbourIndex(count, from, step)).toBe(expected)
  })

  it('drag reorders', () => {
    expect(moveTab(tabs, 0, 2).map((t) => t.path)).toEqual(['/b', '/c', '/a'])
    expect(moveTab(tabs, 0, 9).map((t) => t.path)).toEqual(['/a', '/b', '/c'])
  })
})

describe('storage and switch', () => {
  beforeEach(() => {
    sessionStorage.clear()
    localStorage.clear()
  })

  it('round-trips through session storage and is cleared', () => {
    storeTabs([tab('/a', 'A', true)])
    expect(JSON.parse(sessionStorage.getItem('workspace.tabs.list')!)).toEqual([{ path: '/a', title: 'A', pinned: true }])
    expect(readStoredTabs()).toEqual([tab('/a', 'A', true)])
    clearWorkspaceTabs()
    expect(readStoredTabs()).toEqual([])
  })

  it('ignores unreadable stored tabs', () => {
    sessionStorage.setItem('workspace.tabs.list', '{oops')
    expect(readStoredTabs()).toEqual([])
    sessionStorage.setItem('workspace.tabs.list', JSON.stringify([{ title: 'no path' }, { path: '/x' }]))
    expect(readStoredTabs()).toEqual([tab('/x', 'Untitled')])
  })

  it.each<[string | undefined, string | null, boolean]>([
    [undefined, null, true],
    ['0', null, false],
    ['1', '0', false],
    ['1', '1', true],
  ])('build %s, device %s → %s', (build, device, expected) => {
    if (device !== null) localStorage.setItem('workspace.tabs', device)
    expect(workspaceTabsEnabled(build)).toBe(expected)
  })
})

describe('a saved new record hands its tab over', () => {
  const tab = (path: string, title = path, pinned = false): WorkspaceTab => ({ path, title, pinned })
  const list = tab('/sales/orders', 'Orders')
  const fresh = tab('/sales/orders/create', 'New Order')
  const other = tab('/purchase/orders', 'Purchase Orders')
  it.each<[string, WorkspaceTab[], string, string, WorkspaceTab[]]>([
    ['the record takes the new tab\'s place', [list, fresh, other], '/sales/orders/create', '/sales/orders/41/edit',
      [list, tab('/sales/orders/41/edit', 'New Order'), other]],
    ['back to a list that is open already: the new tab closes', [list, fresh, other], '/sales/orders/create', '/sales/orders', [list, other]],
    ['a query on either side does not matter', [tab('/sales/orders/create?copy_from=3', 'New Order'), other], '/sales/orders/create', '/purchase/orders?page=2', [other]],
    ['a tab that is not open changes nothing', [list, other], '/sales/orders/create', '/sales/orders/41/edit', [list, other]],
  ])('%s', (_name, tabs, from, to, expected) => {
    expect(handOverTab(tabs, from, to)).toEqual(expected)
  })
})
