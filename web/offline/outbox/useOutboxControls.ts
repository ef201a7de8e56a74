import { computed } from 'vue'
import { isDesktopHost } from '@shell/bridge'
import { useSessionStore } from '@shell/session'
import { showToast } from '@shell/toasts'
import { dayCloseLabel, syncNowLabel, syncNowToast } from './outboxTexts'
import { usePosOutbox } from './posOutbox'

export const DAY_CLOSE_PATH = '/pos/day-close'

/** State and actions of the outbox controls on the POS page's bottom bar. */
export function useOutboxControls() {
  const outbox = usePosOutbox()
  const session = useSessionStore()
  const desktop = isDesktopHost()

  const visible = computed(() => desktop && session.hasPermission('pos.create'))
  const canConvert = computed(() => visible.value && session.hasPermission('pos.convert'))
  const syncLabel = computed(() => syncNowLabel(outbox.counts.pending))
  const syncDisabled = computed(() => outbox.draining || outbox.counts.pending === 0)
  const dayCloseText = computed(() => dayCloseLabel(outbox.counts.failed))

  async function syncNow(): Promise<void> {
    // Drains even in invoice-later mode; a drain already running makes this report the count as it is.
    await outbox.drain()
    showToast(syncNowToast(outbox.counts.pending))
  }

  return { outbox, visible, canConvert, syncLabel, syncDisabled, dayCloseText, syncNow }
}
