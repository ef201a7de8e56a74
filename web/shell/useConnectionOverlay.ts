import { computed, onScopeDispose, ref, watch } from 'vue'
import { isDesktopHost } from './bridge'
import { useConnectionStore } from './connection'
import { healthProbe } from './healthProbe'
import { reloadPage } from './navigation'

const REPROBE_MS = 10_000
const RELOAD_COUNTDOWN_S = 5

/** State of the blocking overlay: when it shows, the 10-second re-probe and the reload countdown. */
export function useConnectionOverlay() {
  const connection = useConnectionStore()
  const desktop = isDesktopHost()
  const checking = ref(false)
  const secondsLeft = ref(RELOAD_COUNTDOWN_S)
  let probeTimer: ReturnType<typeof setInterval> | null = null
  let countdownTimer: ReturnType<typeof setInterval> | null = null

  const visible = computed(() => {
    if (!connection.degraded) return false
    if (desktop && connection.unreachable) return false
    return true
  })

  async function probeNow(): Promise<void> {
    if (checking.value) return
    checking.value = true
    try {
      await healthProbe()
    } finally {
      checking.value = false
    }
  }

  function stopProbing(): void {
    if (probeTimer !== null) clearInterval(probeTimer)
    probeTimer = null
  }

  function stopCountdown(): void {
    if (countdownTimer !== null) clearInterval(countdownTimer)
    countdownTimer = null
  }

  function startCountdown(): void {
    if (countdownTimer !== null) return
    secondsLeft.value = RELOAD_COUNTDOWN_S
    countdownTimer = setInterval(() => {
      secondsLeft.value -= 1
      if (secondsLeft.value <= 0) {
        stopCountdown()
        reloadPage()
      }
    }, 1000)
  }

  watch(
    () => connection.status,
    (status) => {
      if (status === 'stale') {
        stopProbing()
        startCountdown()
        return
      }
      stopCountdown()
      if (status === 'up') stopProbing()
      else if (probeTimer === null) probeTimer = setInterval(() => void probeNow(), REPROBE_MS)
    },
    { immediate: true },
  )

  // A page that starts stale (a 409 during start-up) reloads; a first probe would cancel that.
  if (connection.status !== 'stale') void probeNow()

  onScopeDispose(() => {
    stopProbing()
    stopCountdown()
  })

  return { status: computed(() => connection.status), visible, checking, secondsLeft, probeNow, reloadNow: reloadPage }
}
