import { createApp } from 'vue'
import { createPinia } from 'pinia'
import PrimeVue from 'primevue/config'
import ToastService from 'primevue/toastservice'
import Aura from '@primeuix/themes/aura'
import 'primeicons/primeicons.css'
import AppShell from './AppShell.vue'
import { createAppRouter } from '../app/router'
import { useSessionStore } from './session'

/** Restore the session, load permissions when signed in, then mount. */
export async function startApp(selector = '#app'): Promise<void> {
  const pinia = createPinia()
  const session = useSessionStore(pinia)
  session.initializeAuth()
  if (session.isAuthenticated && session.tenantId !== null) await session.loadPermissions()

  const app = createApp(AppShell)
  app.use(pinia)
  app.use(createAppRouter(pinia))
  app.use(PrimeVue, { theme: { preset: Aura } })
  app.use(ToastService)
  app.mount(selector)
}
