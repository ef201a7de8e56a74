import { computed, onScopeDispose, ref } from 'vue'
import { toast } from '@shell/toasts'
import { comboOf, conflictText, findAction, groupActions } from './keymap'
import type { ShortcutAction } from './keymap'
import { captureKeys } from './shortcuts'
import { useShortcutsStore } from './useShortcutsStore'

export const SAVED_TOAST = { summary: 'Shortcuts saved', life: 2500 }
export const SAVE_FAILED_TOAST = { summary: 'Could not save shortcuts', life: 3500 }
export const IN_USE_TOAST = { summary: 'Key already in use', life: 4000 }

/** The settings page's rows, the key capture and saving. */
export function useShortcutSettings() {
  const shortcuts = useShortcutsStore()
  const groups = groupActions(shortcuts.actions)
  const changed = ref(false)
  const saving = ref(false)
  const capturing = ref<ShortcutAction | null>(null)
  let endCapture: (() => void) | null = null

  const prompt = computed(() =>
    capturing.value ? `Press the new key combination for ${capturing.value.label}… (Esc to cancel)` : '',
  )

  function shown(action: ShortcutAction): string {
    const combo = shortcuts.comboFor(action)
    return combo === '' ? 'Disabled' : shortcuts.display(combo)
  }

  function isDisabled(action: ShortcutAction): boolean {
    return shortcuts.comboFor(action) === ''
  }

  function stopCapture(): void {
    endCapture?.()
    endCapture = null
    capturing.value = null
  }

  function onCapturedKey(action: ShortcutAction, e: KeyboardEvent): void {
    if (e.key === 'Escape') return stopCapture()
    const combo = comboOf(e)
    if (combo === '') return // a lone modifier: keep waiting
    const other = shortcuts.conflictFor(combo, action.id)
    stopCapture()
    if (other) {
      const otherAction = findAction(other)
      if (otherAction) toast('warn', IN_USE_TOAST.summary, conflictText(combo, otherAction, shortcuts.mac), IN_USE_TOAST.life)
      return
    }
    shortcuts.setBinding(action.id, combo)
    changed.value = true
  }

  function startCapture(action: ShortcutAction): void {
    stopCapture()
    capturing.value = action
    endCapture = captureKeys((e) => onCapturedKey(action, e))
  }

  function disable(action: ShortcutAction): void {
    shortcuts.clearBinding(action.id)
    changed.value = true
  }

  function reset(action: ShortcutAction): void {
    shortcuts.resetBinding(action.id)
    changed.value = true
  }

  function resetAll(): void {
    shortcuts.resetAll()
    changed.value = true
  }

  async function save(): Promise<void> {
    saving.value = true
    try {
      await shortcuts.persist()
      changed.value = false
      toast('success', SAVED_TOAST.summary, '', SAVED_TOAST.life)
    } catch {
      toast('error', SAVE_FAILED_TOAST.summary, '', SAVE_FAILED_TOAST.life)
    } finally {
      saving.value = false
    }
  }

  // Leaving the page ends a capture.
  onScopeDispose(stopCapture)

  return { groups, changed, saving, capturing, prompt, shown, isDisabled, startCapture, stopCapture, disable, reset, resetAll, save }
}
