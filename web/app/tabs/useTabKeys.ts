import { onMounted, onUnmounted } from 'vue'

/** Ctrl (or Cmd) + Alt + Arrow Right / Left: next / previous tab. */
export function useTabKeys(move: (step: 1 | -1) => void): void {
  const onKey = (e: KeyboardEvent) => {
    if (!(e.ctrlKey || e.metaKey) || !e.altKey) return
    if (e.key !== 'ArrowRight' && e.key !== 'ArrowLeft') return
    e.preventDefault()
    move(e.key === 'ArrowRight' ? 1 : -1)
  }
  onMounted(() => window.addEventListener('keydown', onKey))
  onUnmounted(() => window.removeEventListener('keydown', onKey))
}
