import { computed, ref, watch } from 'vue'
import { filterActions, wrapIndex } from './keymap'
import type { ShortcutAction } from './keymap'
import { useShortcutsStore } from './useShortcutsStore'

/** The palette's query, entries and highlight; the component only renders them. */
export function useCommandPalette() {
  const shortcuts = useShortcutsStore()
  const query = ref('')
  const highlighted = ref(0)
  const entries = computed(() => filterActions(shortcuts.availableActions, query.value))

  // Every showing starts afresh.
  watch(
    () => shortcuts.paletteVisible,
    (shown) => {
      if (!shown) return
      query.value = ''
      highlighted.value = 0
    },
  )
  watch(query, () => (highlighted.value = 0))

  function move(step: 1 | -1): void {
    highlighted.value = wrapIndex(highlighted.value, step, entries.value.length)
  }

  function run(action: ShortcutAction | undefined): void {
    if (!action) return
    // Running closes the palette first (an action may open it again).
    shortcuts.paletteVisible = false
    shortcuts.runAction(action.id)
  }

  function runHighlighted(): void {
    run(entries.value[highlighted.value])
  }

  function keysShown(action: ShortcutAction): string {
    return shortcuts.display(shortcuts.comboFor(action))
  }

  return { shortcuts, query, highlighted, entries, move, run, runHighlighted, keysShown }
}
