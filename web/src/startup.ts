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
import { providePalette, providePartyForm, provideHeaderStatus, provideResourceReads, registerLocalSessionParticipant, registerSessionResetHook, registerShellMountTask, registerShellOverlay } from '@shell/extensionPoints'
import PrintPreviewDialog from '@print/PrintPreviewDialog.vue'
import { useReceiptPrinter } from '@print/receiptPrinter'
import { installPrintTestHooks } from '@print/printTestHooks'
import { cachedReads } from '@offline/cachedReads'
import { syncEngine } from '@offline/sync/syncEngine'
import SyncStatusBadge from '@offline/sync/SyncStatusBadge.vue'
import { clearWorkspaceTabs } from '@app/tabs/workspaceTabs'
import { useBusinessSettingsStore } from '@app/frame/businessSettings'
import CommandPalette from '@app/shortcuts/CommandPalette.vue'
import CommandPaletteLauncher from '@app/shortcuts/CommandPaletteLauncher.vue'
import { useShortcutsStore } from '@app/shortcuts/useShortcutsStore'
import { exposeOutboxForTests, wireSalesOutbox } from '@offline/outbox/salesOutboxWiring'
import PartyFormDrawer from '@pages/master/parties/components/PartyFormDrawer.vue'
import { usePartyDrawer } from '@pages/master/parties/usePartyDrawer'

// The composition root: every feature is wired to the shell's extension points here, and only here.
let wired = false
export function wireFeatures(pinia: Pinia): void {
  if (wired) return
  wired = true
  registerSessionResetHook(clearWorkspaceTabs)
  registerSessionResetHook(() => useBusinessSettingsStore(pinia).reset())
  registerShellOverlay(PrintPreviewDialog)
  // The remembered receipt printer is re-attached whenever the shell mounts.
  registerShellMountTask(() => void useReceiptPrinter(pinia).reconnect())
  installPrintTestHooks(pinia)

  // Keyboard shortcuts and the command palette (desktop host only; install checks).
  registerShellMountTask((router) => useShortcutsStore(pinia).install(router))
  registerSessionResetHook(() => useShortcutsStore(pinia).forgetOverrides())
  providePalette(CommandPaletteLauncher)
  // Beside every page, full-screen ones such as the POS included; the header only offers a launcher.
  registerShellOverlay(CommandPalette)

  // The party form drawer beside every page: F6 "New Party" and the documents' party boxes open it.
  registerShellOverlay(PartyFormDrawer)
  providePartyForm(() => void usePartyDrawer(pinia).open())

  // Offline reading and the background sync (desktop host only; in a browser the reads stay network-only).
  provideResourceReads(cachedReads)
  registerLocalSessionParticipant({ start: (tenantId) => syncEngine.start(tenantId), stop: () => syncEngine.stop() })
  provideHeaderStatus(SyncStatusBadge)

  // The POS sales outbox (desktop host only).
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
