import { nextTick, onScopeDispose, watch } from 'vue'
import type { Ref } from 'vue'

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), [tabindex]:not([tabindex="-1"])'

/**
 * While `shown`, focus stays inside `container` (the focus-trap directive wraps Tab; this catches focus that
 * lands behind it, e.g. after its only button was disabled); when it hides, focus goes back where it was.
 */
export function useOverlayFocus(shown: Ref<boolean>, container: Ref<HTMLElement | null>): void {
  let returnTo: HTMLElement | null = null

  function focusInside(): void {
    const box = container.value
    if (!box || box.contains(document.activeElement)) return
    ;(box.querySelector<HTMLElement>(FOCUSABLE) ?? box).focus()
  }

  function pullBack(event: FocusEvent): void {
    const box = container.value
    if (box && event.target instanceof Node && !box.contains(event.target)) focusInside()
  }

  function release(): void {
    document.removeEventListener('focusin', pullBack, true)
  }

  watch(
    shown,
    (now, before) => {
      if (now && !before) {
        const active = document.activeElement
        returnTo = active instanceof HTMLElement && active !== document.body ? active : null
        document.addEventListener('focusin', pullBack, true)
        void nextTick(focusInside)
      } else if (!now && before) {
        release()
        const target = returnTo
        returnTo = null
        void nextTick(() => {
          if (target?.isConnected) target.focus()
        })
      }
    },
    { immediate: true },
  )

  onScopeDispose(release)
}
