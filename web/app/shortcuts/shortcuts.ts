import { onMounted, onUnmounted } from 'vue'

/** One keyboard shortcut; the first registered one that matches a key press handles it. */
export interface Shortcut {
  matches(e: KeyboardEvent): boolean
  run(e: KeyboardEvent): void
  /** Also fires while the focus is in a text field (off by default, so typing is never taken over). */
  inTextFields?: boolean
}

const shortcuts: Shortcut[] = []
let listening = false

export function typingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName)
}

function onKeyDown(e: KeyboardEvent): void {
  const typing = typingTarget(e.target)
  const found = shortcuts.find((s) => (s.inTextFields || !typing) && s.matches(e))
  if (!found) return
  e.preventDefault()
  found.run(e)
}

// The one document key listener; it is there only while some shortcut is registered.
export function registerShortcut(shortcut: Shortcut): () => void {
  shortcuts.push(shortcut)
  if (!listening) {
    document.addEventListener('keydown', onKeyDown)
    listening = true
  }
  return () => {
    const i = shortcuts.indexOf(shortcut)
    if (i >= 0) shortcuts.splice(i, 1)
    if (shortcuts.length === 0 && listening) {
      document.removeEventListener('keydown', onKeyDown)
      listening = false
    }
  }
}

/** Registers the shortcut while the calling component is mounted. */
export function useShortcut(shortcut: Shortcut): void {
  let off: (() => void) | null = null
  onMounted(() => (off = registerShortcut(shortcut)))
  onUnmounted(() => off?.())
}
