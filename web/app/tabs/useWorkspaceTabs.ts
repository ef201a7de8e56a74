import { defineStore } from 'pinia'
import { computed, reactive, ref } from 'vue'
import type { RouteLocationNormalized } from 'vue-router'
import {
  handOverTab,
  moveTab,
  neighbourIndex,
  onWorkspaceTabsCleared,
  openTab,
  pathAfterClosing,
  pathOnly,
  readStoredTabs,
  storeTabs,
  tabTitle,
  workspaceTabsEnabled,
} from './workspaceTabs'
import type { WorkspaceTab } from './workspaceTabs'

/** The workspace tabs of this browser session, and which open pages have unsaved changes. */
export const useWorkspaceTabsStore = defineStore('workspaceTabs', () => {
  const enabled = ref(workspaceTabsEnabled())
  const tabs = ref<WorkspaceTab[]>(enabled.value ? readStoredTabs() : [])
  const activePath = ref<string | null>(null)
  const dirty = reactive(new Map<string, boolean>())
  // Bumped when a tab closes, so that reopening it builds a fresh page instead of the kept one.
  const generations = reactive(new Map<string, number>())
  const pendingClose = ref<WorkspaceTab | null>(null)
  // Titles a page gave its own tab (an edit screen's document number), by path without query.
  const pageTitles = reactive(new Map<string, string>())

  const activeIndex = computed(() => tabs.value.findIndex((t) => t.path === activePath.value))

  function commit(next: WorkspaceTab[]): void {
    tabs.value = next
    storeTabs(next)
  }

  onWorkspaceTabsCleared(() => {
    tabs.value = []
    activePath.value = null
    dirty.clear()
    pageTitles.clear()
    generations.clear()
    pendingClose.value = null
  })

  /** Follows a finished navigation. */
  function visit(to: RouteLocationNormalized): void {
    activePath.value = to.fullPath
    if (!enabled.value || to.path === '/' || to.meta.noTab) return
    commit(openTab(tabs.value, to.fullPath, pageTitles.get(to.path) ?? tabTitle(to.meta, to.name)))
    activePath.value = to.fullPath
  }

  /** A page names its own tab, e.g. after its record has loaded; kept while the tab is open. */
  function retitle(fullPath: string, title: string): void {
    const key = pathOnly(fullPath)
    pageTitles.set(key, title)
    if (tabs.value.some((t) => pathOnly(t.path) === key && t.title !== title)) {
      commit(tabs.value.map((t) => (pathOnly(t.path) === key ? { ...t, title } : t)))
    }
  }

  function pageKey(fullPath: string): string {
    return `${fullPath}#${generations.get(pathOnly(fullPath)) ?? 0}`
  }

  function setDirty(fullPath: string, value: boolean): void {
    if (value) dirty.set(pathOnly(fullPath), true)
    else dirty.delete(pathOnly(fullPath))
  }

  function isDirty(tab: WorkspaceTab): boolean {
    return dirty.get(pathOnly(tab.path)) === true
  }

  /** Removes the tab; answers where to navigate when it was the active one, else null. */
  function remove(tab: WorkspaceTab): string | null {
    const index = tabs.value.findIndex((t) => t.path === tab.path)
    if (index < 0) return null
    const wasActive = pathOnly(activePath.value ?? '') === pathOnly(tab.path)
    const target = wasActive ? pathAfterClosing(tabs.value, index) : null
    const key = pathOnly(tab.path)
    generations.set(key, (generations.get(key) ?? 0) + 1)
    dirty.delete(key)
    pageTitles.delete(key)
    commit(tabs.value.filter((_, i) => i !== index))
    return target
  }

  /** A page that is done (a saved new record) gives its tab to `toFullPath`; its kept page is dropped. */
  function handOver(fromFullPath: string, toFullPath: string): void {
    const key = pathOnly(fromFullPath)
    generations.set(key, (generations.get(key) ?? 0) + 1)
    dirty.delete(key)
    pageTitles.delete(key)
    if (enabled.value) commit(handOverTab(tabs.value, fromFullPath, toFullPath))
  }

  /** Closing asks first when the page has unsaved changes; answers the navigation target of a closed active tab. */
  function requestClose(tab: WorkspaceTab): string | null {
    if (isDirty(tab)) {
      pendingClose.value = tab
      return null
    }
    return remove(tab)
  }

  function confirmPendingClose(): string | null {
    const tab = pendingClose.value
    pendingClose.value = null
    return tab ? remove(tab) : null
  }

  function cancelPendingClose(): void {
    pendingClose.value = null
  }

  function togglePin(tab: WorkspaceTab): void {
    commit(tabs.value.map((t) => (t.path === tab.path ? { ...t, pinned: !t.pinned } : t)))
  }

  /** Keeps pinned tabs and `keep`. */
  function closeOthers(keep: WorkspaceTab): void {
    for (const t of tabs.value) {
      if (t.path !== keep.path && !t.pinned) {
        const key = pathOnly(t.path)
        generations.set(key, (generations.get(key) ?? 0) + 1)
        dirty.delete(key)
        pageTitles.delete(key)
      }
    }
    commit(tabs.value.filter((t) => t.pinned || t.path === keep.path))
  }

  function reorder(from: number, to: number): void {
    commit(moveTab(tabs.value, from, to))
  }

  function neighbour(step: 1 | -1): WorkspaceTab | null {
    const i = neighbourIndex(tabs.value.length, activeIndex.value, step)
    return i < 0 ? null : tabs.value[i]
  }

  return {
    enabled,
    tabs,
    activePath,
    activeIndex,
    pendingClose,
    visit,
    handOver,
    retitle,
    pageKey,
    setDirty,
    isDirty,
    requestClose,
    confirmPendingClose,
    cancelPendingClose,
    togglePin,
    closeOthers,
    reorder,
    neighbour,
  }
})
