import { onUnmounted, watch } from 'vue'
import type { Ref } from 'vue'
import { useRoute } from 'vue-router'
import { useWorkspaceTabsStore } from './useWorkspaceTabs'

/** A page reports its unsaved changes, so that closing its tab asks first. */
export function useUnsavedChanges(isDirty: Ref<boolean>): void {
  const fullPath = useRoute().fullPath
  const tabs = useWorkspaceTabsStore()
  watch(isDirty, (value) => tabs.setDirty(fullPath, value), { immediate: true })
  onUnmounted(() => tabs.setDirty(fullPath, false))
}
