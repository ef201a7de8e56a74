import { useRoute } from 'vue-router'
import { tabTitle } from './workspaceTabs'
import { useWorkspaceTabsStore } from './useWorkspaceTabs'

/** Lets a page name its own tab: the route's tab title followed by `detail` (e.g. a document number). */
export function useTabTitle() {
  const route = useRoute()
  const fullPath = route.fullPath
  const base = tabTitle(route.meta, route.name)
  const tabs = useWorkspaceTabsStore()
  return (detail: string): void => {
    if (detail !== '') tabs.retitle(fullPath, `${base} ${detail}`)
  }
}
