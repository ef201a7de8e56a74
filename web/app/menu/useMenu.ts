import { computed, onMounted } from 'vue'
import { isDesktopHost } from '@shell/bridge'
import { useSessionStore } from '@shell/session'
import { useBusinessSettingsStore } from '@app/frame/businessSettings'
import { menuEntries, visibleMenu } from './menu'

export function useMenu() {
  const session = useSessionStore()
  const desktop = isDesktopHost()
  const businessSettings = useBusinessSettingsStore()
  onMounted(() => void businessSettings.loadTaxSettings())
  const entries = computed(() =>
    visibleMenu(menuEntries, {
      // Read the user so that a permission reload re-filters the menu.
      hasPermission: (names) => (session.user ? session.hasPermission(names) : false),
      desktop,
      taxEnabled: businessSettings.taxEnabled,
    }),
  )
  return { entries }
}
