import { computed, onScopeDispose, ref } from 'vue'
import { showToast } from '@shell/toasts'
import type { PosClient } from '../posClient'
import { SHIFT_ENDED_NOTICE, shiftBanner, shiftState, toShiftContext } from '../posOptions'
import type { ShiftContext } from '../posOptions'

const CLOCK_MS = 30_000

/** The shift window: its context from the server and the page clock that is compared with it. */
export function usePosShift(client: Pick<PosClient, 'context'>) {
  const context = ref<ShiftContext | null>(null)
  const now = ref(new Date())
  const timer = setInterval(() => {
    now.value = new Date()
  }, CLOCK_MS)
  onScopeDispose(() => clearInterval(timer))

  const state = computed(() => shiftState(context.value, now.value))
  const banner = computed(() => shiftBanner(state.value))
  const ended = computed(() => state.value.kind === 'ended')

  async function load(): Promise<void> {
    try {
      context.value = toShiftContext(await client.context())
    } catch {
      // No context: the window is not enforced on this page.
    }
  }

  /** False, with the error toast, once the window has ended. */
  function allow(): boolean {
    if (!ended.value) return true
    showToast(SHIFT_ENDED_NOTICE)
    return false
  }

  return { context, now, state, banner, ended, load, allow }
}
