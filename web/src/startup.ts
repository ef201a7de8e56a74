import { createApp } from 'vue'
import { createPinia } from 'pinia'
import type { Pinia } from 'pinia'
import PrimeVue from 'primevue/config'
import ToastService from 'primevue/toastservice'
import 'primeicons/primeicons.css'
import { MerovaPreset } from './theme'
import AppShell from '@shell/AppShell.vue'
import { createAppRouter } from '@app/routing/router'
import { useSessionStore } from '@shell/session'
import { registerSessionResetHook } from '@shell/extensionPoints'
import { clearWorkspaceTabs } from '@app/tabs/workspaceTabs'
import { useBusinessSettingsStore } from '@app/frame/businessSettings'
import { exposeOutboxForTests, wireSalesOutbox } from '@offline/outbox/salesOutboxWiring'

// The composition root: every feature is wired to the shell's extension points here, and only here.
let wired = false
export function wireFeatures(pinia: Pinia): void {
  if (wired) return
  wired = true
  registerSessionResetHook(clearWorkspaceTabs)
  registerSessionResetHook(() => useBusinessSettingsStore(pinia).reset())
  wireSalesOutbox(pinia)
  exposeOutboxForTests(pinia)
}

/** Restore the session, load permissions when signed in, then mount. */
export async function startApp(selector = '#app'): Promise<void> {
  const pinia = createPinia()
  wireFeatures(pinia)
  const session = useSessionStore(pinia)
  session.initializeAuth()
  if (session.isAuthenticated && session.tenantId !== null) await session.loadPermissions()

  const app = createApp(AppShell)
  app.use(pinia)
  app.use(createAppRouter(pinia))
  app.use(PrimeVue, { theme: { preset: MerovaPreset } })
  app.use(ToastService)
  app.mount(selector)
}
