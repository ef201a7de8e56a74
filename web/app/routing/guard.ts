import type { LocationQuery, RouteLocationNormalized, RouteLocationRaw } from 'vue-router'
import { exchangeSsoToken } from './sso'
import type { SsoOutcome } from './sso'
import type { LoginSession } from '@shell/loginOutcome'
import { toast } from '@shell/toasts'

export interface GuardSession {
  readonly isAuthenticated: boolean
  hasPermission(names: string): boolean
  setSession(session: LoginSession): void
  loadPermissions(): Promise<void>
}

export interface GuardDeps {
  exchange(ssoToken: string, revokeOthers: boolean): Promise<SsoOutcome>
  notify(message: string): void
}

const defaultDeps: GuardDeps = {
  exchange: exchangeSsoToken,
  notify: (message) => toast('error', 'Sign-in failed', message, 5000),
}

function firstValue(value: LocationQuery[string] | undefined): string | null {
  const v = Array.isArray(value) ? value[0] : value
  return typeof v === 'string' && v !== '' ? v : null
}

/** Sign-in, guest-only and permission checks, in that order. */
export function accessDecision(to: RouteLocationNormalized, session: GuardSession): true | RouteLocationRaw {
  if (to.matched.some((r) => r.meta.requiresAuth) && !session.isAuthenticated) {
    return { name: 'login', query: { redirect: to.fullPath } }
  }
  if (to.meta.guestOnly && session.isAuthenticated) return { name: 'home' }
  const permission = to.meta.permission
  if (permission && !session.hasPermission(permission)) return { name: 'home' }
  return true
}

/** Runs before every navigation: a single sign-on token first, then the access checks. */
export async function routeGuard(
  to: RouteLocationNormalized,
  session: GuardSession,
  deps: GuardDeps = defaultDeps,
): Promise<true | RouteLocationRaw> {
  const ssoToken = firstValue(to.query.sso_token)
  if (ssoToken !== null) {
    const outcome = await deps.exchange(ssoToken, firstValue(to.query.revoke_others) === '1')
    if (outcome.kind === 'too-many-sessions') return { name: 'login', query: { sso_max_sessions: '1' } }
    if (outcome.kind === 'failed') {
      deps.notify(outcome.message)
      return { name: 'login', query: { error: 'sso_failed' } }
    }
    session.setSession(outcome.session)
    await session.loadPermissions()
    const query = { ...to.query }
    delete query.sso_token
    delete query.revoke_others
    return { path: to.path, query, hash: to.hash, replace: true }
  }
  return accessDecision(to, session)
}
