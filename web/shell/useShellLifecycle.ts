import { onMounted, onUnmounted, watch } from 'vue'
import type { Router } from 'vue-router'
import { isDesktopHost, listenHostEvent } from './bridge'
import { useConnectionStore } from './connection'
import { healthProbe } from './healthProbe'
import { startLocalSession } from './localSession'
import { reloadPage } from './navigation'
import { useSessionStore } from './session'
import { runShellMountTasks } from './extensionPoints'

export const PRINTER_SETTINGS_EVENT = 'menu:printer-settings'
export const PRINTER_SETTINGS_PATH = '/settings/printer'

/** What the shell does while it is mounted: window events, host menu, local session. */
export function useShellLifecycle(router: Router): void {
  const connection = useConnectionStore()
  const session = useSessionStore()
  const cleanups: Array<() => void> = []

  function onOffline(): void {
    connection.windowWentOffline()
  }

  function onOnline(): void {
    if (connection.status !== 'offline') return
    if (isDesktopHost()) void healthProbe()
    else reloadPage()
  }

  onMounted(() => {
    cleanups.push(...runShellMountTasks())
    window.addEventListener('offline', onOffline)
    window.addEventListener('online', onOnline)
    cleanups.push(() => window.removeEventListener('offline', onOffline))
    cleanups.push(() => window.removeEventListener('online', onOnline))
    if (session.isAuthenticated) void startLocalSession(session.user?.tenant_id)
    cleanups.push(listenHostEvent(PRINTER_SETTINGS_EVENT, () => void router.push(PRINTER_SETTINGS_PATH)))
  })

  watch(
    () => session.isAuthenticated,
    (signedIn, was) => {
      if (signedIn && !was) void startLocalSession(session.user?.tenant_id)
    },
  )

  onUnmounted(() => {
    for (const cleanup of cleanups.splice(0)) cleanup()
  })
}
