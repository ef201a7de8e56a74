import { WORKSPACE_TABS_LIST_KEY, WORKSPACE_TABS_SWITCH_KEY } from '@shell/storageKeys'

// The open workspace tabs belong to one tenant's session; they are dropped on sign-out or a tenant switch.
type ClearListener = () => void
const listeners = new Set<ClearListener>()

export function onWorkspaceTabsCleared(listener: ClearListener): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

export function clearWorkspaceTabs(): void {
  sessionStorage.removeItem(WORKSPACE_TABS_LIST_KEY)
  for (const listener of listeners) listener()
}

export interface WorkspaceTab {
  /** Full path with query. */
  path: string
  title: string
  pinned: boolean
}

export const MAX_KEPT_PAGES = 8

/** Off when the build says "0" or this device has switched them off. */
export function workspaceTabsEnabled(buildSetting: string | undefined = import.meta.env.VITE_WORKSPACE_TABS): boolean {
  if (buildSetting === '0') return false
  try {
    return localStorage.getItem(WORKSPACE_TABS_SWITCH_KEY) !== '0'
  } catch {
    return true
  }
}

const REMOVED_WORDS = [/sales /i, /master /i, /management/i]

/** A route's own tab title is used as written; otherwise the title (or name) loses its generic words. */
export function tabTitle(meta: { tabTitle?: unknown; title?: unknown }, name?: unknown): string {
  if (typeof meta.tabTitle === 'string' && meta.tabTitle.trim() !== '') return meta.tabTitle.trim()
  const pick = [meta.title, name].find((v) => typeof v === 'string' && v !== '')
  let title = typeof pick === 'string' ? pick : 'Untitled'
  for (const word of REMOVED_WORDS) title = title.replace(word, '')
  return title.trim()
}

export function pathOnly(fullPath: string): string {
  const cut = fullPath.search(/[?#]/)
  return cut < 0 ? fullPath : fullPath.slice(0, cut)
}

/**
 * The module of a path: its first two "/"-separated segments, the empty one before the leading slash
 * included, so "/sales/orders" and "/sales/invoices" share the module "/sales".
 */
export function moduleOf(fullPath: string): string {
  return pathOnly(fullPath).split('/').slice(0, 2).join('/')
}

/** Activates the tab of `path` (updating its title and full path) or inserts one after its module's last tab. */
export function openTab(tabs: readonly WorkspaceTab[], fullPath: string, title: string): WorkspaceTab[] {
  const path = pathOnly(fullPath)
  const existing = tabs.findIndex((t) => pathOnly(t.path) === path)
  if (existing >= 0) {
    return tabs.map((t, i) => (i === existing ? { ...t, path: fullPath, title } : t))
  }
  const module = moduleOf(fullPath)
  let lastOfModule = -1
  tabs.forEach((t, i) => {
    if (moduleOf(t.path) === module) lastOfModule = i
  })
  const next = [...tabs]
  const tab = { path: fullPath, title, pinned: false }
  if (lastOfModule >= 0) next.splice(lastOfModule + 1, 0, tab)
  else next.push(tab)
  return next
}

/** Where to go when the tab at `index` closes while active: the one before, else after, else home. */
export function pathAfterClosing(tabs: readonly WorkspaceTab[], index: number): string {
  if (index > 0) return tabs[index - 1].path
  if (index + 1 < tabs.length) return tabs[index + 1].path
  return '/'
}

/** The tab `step` places away from `index`, wrapping around. */
export function neighbourIndex(count: number, index: number, step: 1 | -1): number {
  if (count === 0) return -1
  if (index < 0) return step === 1 ? 0 : count - 1
  return (index + step + count) % count
}

export function moveTab(tabs: readonly WorkspaceTab[], from: number, to: number): WorkspaceTab[] {
  if (from === to || from < 0 || to < 0 || from >= tabs.length || to >= tabs.length) return [...tabs]
  const next = [...tabs]
  const [tab] = next.splice(from, 1)
  next.splice(to, 0, tab)
  return next
}

export function readStoredTabs(): WorkspaceTab[] {
  try {
    const raw = sessionStorage.getItem(WORKSPACE_TABS_LIST_KEY)
    const parsed: unknown = raw ? JSON.parse(raw) : []
    if (!Array.isArray(parsed)) return []
    return parsed
      .filter((t): t is Record<string, unknown> => typeof t === 'object' && t !== null && typeof t.path === 'string')
      .map((t) => ({ path: String(t.path), title: typeof t.title === 'string' ? t.title : 'Untitled', pinned: t.pinned === true }))
  } catch {
    return []
  }
}

export function storeTabs(tabs: readonly WorkspaceTab[]): void {
  try {
    sessionStorage.setItem(WORKSPACE_TABS_LIST_KEY, JSON.stringify(tabs.map(({ path, title, pinned }) => ({ path, title, pinned }))))
  } catch {
    // A full or blocked session storage only costs the tabs after a reload.
  }
}

/**
 * A saved "New …" page hands its tab over to where it leads (the saved record, or the list): that
 * tab takes the place of the old one, or, when it is open already, the old one just closes.
 */
export function handOverTab(tabs: readonly WorkspaceTab[], fromFullPath: string, toFullPath: string): WorkspaceTab[] {
  const from = tabs.findIndex((t) => pathOnly(t.path) === pathOnly(fromFullPath))
  if (from < 0) return [...tabs]
  if (tabs.some((t) => pathOnly(t.path) === pathOnly(toFullPath))) return tabs.filter((_, i) => i !== from)
  return tabs.map((t, i) => (i === from ? { ...t, path: toFullPath } : t))
}
