import { computed } from 'vue'
import { isDesktopHost } from '@shell/bridge'
import { useShortcutsStore } from '@app/shortcuts/useShortcutsStore'
import { useWorkspaceTabsStore } from '@app/tabs/useWorkspaceTabs'

export interface HelpKey {
  keys: string
  label: string
}

/** The keys the user can press now: those of the screen in front, then those that work everywhere. */
export function useHelpKeys() {
  const shortcuts = useShortcutsStore()
  const tabs = useWorkspaceTabsStore()
  const desktop = isDesktopHost()

  const screen = computed<HelpKey[]>(() =>
    shortcuts.pageActions.map((a) => ({ keys: shortcuts.display(a.defaultKeys), label: a.label })),
  )
  const everywhere = computed<HelpKey[]>(() => {
    const keys: HelpKey[] = [{ keys: '?', label: 'This help (outside a text field)' }]
    if (tabs.enabled) {
      keys.push(
        { keys: shortcuts.display('Ctrl+Alt+→'), label: 'Next tab' },
        { keys: shortcuts.display('Ctrl+Alt+←'), label: 'Previous tab' },
      )
    }
    // The application's own keys exist only in the desktop app, with the user's own bindings.
    if (desktop) {
      for (const action of shortcuts.availableActions) {
        const combo = shortcuts.comboFor(action)
        if (combo && action.target.kind !== 'page') keys.push({ keys: shortcuts.display(combo), label: action.label })
      }
    }
    return keys
  })
  return { screen, everywhere }
}
