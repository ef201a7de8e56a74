import { useRoute, useRouter } from 'vue-router'
import type { RouteLocationRaw } from 'vue-router'
import { useWorkspaceTabsStore } from './useWorkspaceTabs'

/** Leaves a finished page for `to`, whose tab takes the finished page's place (no stale "New" tab stays). */
export function useTabHandOver() {
  const route = useRoute()
  const router = useRouter()
  const tabs = useWorkspaceTabsStore()
  const from = route.fullPath
  return async (to: RouteLocationRaw): Promise<void> => {
    tabs.handOver(from, router.resolve(to).fullPath)
    await router.replace(to)
  }
}
