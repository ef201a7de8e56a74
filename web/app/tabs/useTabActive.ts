import { onActivated, onDeactivated, readonly, ref } from 'vue'
import type { Ref } from 'vue'

/**
 * Whether the calling component's tab is on screen. A kept-alive page's dialogs show only while it is: a save
 * that answers after the user moved to another tab must not put its dialog over that tab.
 */
export function useTabActive(): Readonly<Ref<boolean>> {
  const active = ref(true)
  onActivated(() => {
    active.value = true
  })
  onDeactivated(() => {
    active.value = false
  })
  return readonly(active)
}
