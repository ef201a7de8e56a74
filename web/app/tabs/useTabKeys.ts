import { useShortcut } from '@app/shortcuts/shortcuts'

/** Ctrl (or Cmd) + Alt + Arrow Right / Left: next / previous tab, also from inside a text field. */
export function useTabKeys(move: (step: 1 | -1) => void): void {
  useShortcut({
    matches: (e) => (e.ctrlKey || e.metaKey) && e.altKey && (e.key === 'ArrowRight' || e.key === 'ArrowLeft'),
    run: (e) => move(e.key === 'ArrowRight' ? 1 : -1),
    inTextFields: true,
  })
}
