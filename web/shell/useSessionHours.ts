import { onScopeDispose, ref, watch } from 'vue'
import type { Router } from 'vue-router'
import { appTimeZone } from './format'
import { sessionHoursVerdict } from './sessionHours'
import { useSessionStore } from './session'

const CHECK_MS = 30_000

/** The end-of-hours banner text, checked now and every 30 seconds. */
export function useSessionHours(router: Router) {
  const session = useSessionStore()
  const banner = ref<string | null>(null)

  function check(): void {
    const verdict = session.isAuthenticated
      ? sessionHoursVerdict(session.user, new Date(), appTimeZone())
      : ({ kind: 'none' } as const)
    if (verdict.kind === 'expired') {
      banner.value = null
      session.clearAuth()
      void router.push('/login')
      return
    }
    banner.value = verdict.kind === 'banner' ? verdict.text : null
  }

  check()
  // A sign-in (or new hours from /auth/me) is checked at once, not at the next tick.
  watch(
    () => [session.isAuthenticated, session.user?.login_to, session.user?.is_owner],
    () => check(),
  )
  const timer = setInterval(check, CHECK_MS)
  onScopeDispose(() => clearInterval(timer))
  return { banner, check }
}
