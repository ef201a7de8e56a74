import { onActivated, onDeactivated, onMounted, onUnmounted } from 'vue'
import { registerShortcut } from './shortcuts'
import type { Shortcut } from './shortcuts'
import { useShortcutsStore } from './useShortcutsStore'

export interface PageKey extends Shortcut {
  id: string
  label: string
  /** The combination as the help shows it, e.g. "Ctrl+S". */
  keys: string
}

/**
 * A key the page handles itself, active and listed under "?" (and in the desktop palette) only while
 * the page is the one shown: a kept-alive page in a background tab neither hears nor lists it.
 */
export function usePageKey(key: PageKey): void {
  const store = useShortcutsStore()
  let off: (() => void) | null = null
  function on(): void {
    if (off) return
    const unregister = registerShortcut(key)
    const undescribe = store.describePageAction({
      id: key.id,
      label: key.label,
      group: 'This screen',
      defaultKeys: key.keys,
      target: { kind: 'page', run: () => key.run(new KeyboardEvent('keydown')) },
    })
    off = () => {
      unregister()
      undescribe()
    }
  }
  function stop(): void {
    off?.()
    off = null
  }
  onMounted(on)
  onActivated(on)
  onDeactivated(stop)
  onUnmounted(stop)
}
