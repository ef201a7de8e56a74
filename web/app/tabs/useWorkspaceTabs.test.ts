import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import type { RouteLocationNormalized } from 'vue-router'
import { useWorkspaceTabsStore } from './useWorkspaceTabs'
import { clearWorkspaceTabs } from './workspaceTabs'

function to(fullPath: string, meta: Record<string, unknown> = {}): RouteLocationNormalized {
  const path = fullPath.split('?')[0]
  return { fullPath, path, meta, name: undefined } as unknown as RouteLocationNormalized
}

beforeEach(() => {
  sessionStorage.clear()
  localStorage.clear()
  setActivePinia(createPinia())
})

describe('workspace tabs store', () => {
  it('home and no-tab routes open no tab; others do, and are stored', () => {
    const tabs = useWorkspaceTabsStore()
    tabs.visit(to('/'))
    tabs.visit(to('/pos/invoices/create', { title: 'New POS Invoice', noTab: true }))
    tabs.visit(to('/sales/orders', { title: 'Sales Orders' }))
    expect(tabs.tabs).toEqual([{ path: '/sales/orders', title: 'Orders', pinned: false }])
    expect(JSON.parse(sessionStorage.getItem('workspace.tabs.list')!)).toHaveLength(1)
  })

  it('closing the active tab goes to the one before; an unsaved page asks first', () => {
    const tabs = useWorkspaceTabsStore()
    tabs.visit(to('/sales/orders', { title: 'Sales Orders' }))
    tabs.visit(to('/expenses', { title: 'Expenses' }))
    const [orders, expenses] = tabs.tabs
    tabs.setDirty('/expenses', true)
    expect(tabs.requestClose(expenses)).toBeNull()
    expect(tabs.pendingClose).toEqual(expenses)
    tabs.cancelPendingClose()
    expect(tabs.tabs).toHaveLength(2)
    expect(tabs.requestClose(expenses)).toBeNull()
    expect(tabs.confirmPendingClose()).toBe('/sales/orders')
    expect(tabs.tabs).toEqual([orders])
    // Reopening builds a fresh page rather than the kept one.
    expect(tabs.pageKey('/expenses')).toBe('/expenses#1')
  })

  it('closing an inactive tab stays put; close-others keeps pinned tabs', () => {
    const tabs = useWorkspaceTabsStore()
    for (const p of ['/a', '/b', '/c']) tabs.visit(to(p, { title: p }))
    tabs.togglePin(tabs.tabs[0])
    expect(tabs.requestClose(tabs.tabs[1])).toBeNull()
    tabs.closeOthers(tabs.tabs[1])
    expect(tabs.tabs.map((t) => [t.path, t.pinned])).toEqual([
      ['/a', true],
      ['/c', false],
    ])
  })

  it('navigating with the keyboard wraps around', () => {
    const tabs = useWorkspaceTabsStore()
    for (const p of ['/a', '/b', '/c']) tabs.visit(to(p, { title: p }))
    expect(tabs.neighbour(1)?.path).toBe('/a')
    expect(tabs.neighbour(-1)?.path).toBe('/b')
  })

  it('sign-out or a tenant switch clears them', () => {
    const tabs = useWorkspaceTabsStore()
    tabs.visit(to('/a', { title: 'A' }))
    clearWorkspaceTabs()
    expect(tabs.tabs).toEqual([])
    expect(sessionStorage.getItem('workspace.tabs.list')).toBeNull()
  })

  it('switched off on this device: no tabs', () => {
    localStorage.setItem('workspace.tabs', '0')
    const tabs = useWorkspaceTabsStore()
    tabs.visit(to('/a', { title: 'A' }))
    expect(tabs.enabled).toBe(false)
    expect(tabs.tabs).toEqual([])
  })
})
