import { describe, expect, it, vi } from 'vitest'
import { createMemoryHistory, createRouter } from 'vue-router'
import type { RouteLocationNormalized } from 'vue-router'
import { defineComponent } from 'vue'
import { routeGuard } from './guard'
import type { GuardDeps, GuardSession } from './guard'
import type { SsoOutcome } from './sso'

const Blank = defineComponent({ render: () => null })

// A router with the guard's kinds of routes, used only to resolve locations as the real router would.
const router = createRouter({
  history: createMemoryHistory(),
  routes: [
    { path: '/login', name: 'login', component: Blank, meta: { guestOnly: true } },
    { path: '/invite/accept', name: 'invite-accept', component: Blank },
    {
      path: '/',
      component: Blank,
      meta: { requiresAuth: true },
      children: [
        { path: '', name: 'home', component: Blank, meta: { requiresAuth: true } },
        { path: 'pos/day-close', name: 'sales-pos-day-close', component: Blank, meta: { requiresAuth: true, permission: 'pos.view' } },
        {
          path: 'sales/approvals',
          name: 'sales-approvals',
          component: Blank,
          meta: { requiresAuth: true, permission: 'payment_receipts.approve,sales_returns.approve' },
        },
      ],
    },
  ],
})

function at(fullPath: string): RouteLocationNormalized {
  return router.resolve(fullPath) as unknown as RouteLocationNormalized
}

function session(signedIn: boolean, permissions: string[] = []): GuardSession {
  return {
    isAuthenticated: signedIn,
    hasPermission: (names) => names.split(',').some((n) => permissions.includes(n.trim())),
    setSession: vi.fn(),
    loadPermissions: vi.fn(() => Promise.resolve()),
  }
}

function deps(outcome: SsoOutcome) {
  return {
    exchange: vi.fn<GuardDeps['exchange']>(() => Promise.resolve(outcome)),
    notify: vi.fn<GuardDeps['notify']>(),
  }
}

const noSso = deps({ kind: 'failed', message: 'unused' })

describe('route guard', () => {
  it.each<[string, string, boolean, string[], unknown]>([
    ['signed out, business route', '/sales/approvals?x=1', false, [], { name: 'login', query: { redirect: '/sales/approvals?x=1' } }],
    ['signed out, home', '/', false, [], { name: 'login', query: { redirect: '/' } }],
    ['signed out, open route', '/invite/accept?token=t', false, [], true],
    ['signed out, guest-only', '/login', false, [], true],
    ['signed in, guest-only', '/login', true, [], { name: 'home' }],
    ['lacking pos.view', '/pos/day-close', true, ['pos.convert'], { name: 'home' }],
    ['holding pos.view', '/pos/day-close', true, ['pos.view'], true],
    ['any one listed permission', '/sales/approvals', true, ['sales_returns.approve'], true],
  ])('%s', async (_case, path, signedIn, permissions, expected) => {
    expect(await routeGuard(at(path), session(signedIn, permissions), noSso)).toEqual(expected)
    expect(noSso.exchange).not.toHaveBeenCalled()
  })

  describe('single sign-on token', () => {
    const good: SsoOutcome = { kind: 'session', session: { token: 't', refreshToken: 'r', user: { id: 1, tenant_id: 3 } } }

    it('opens the session, loads permissions and drops the token from the address', async () => {
      const s = session(false)
      const d = deps(good)
      const decision = await routeGuard(at('/sales/approvals?sso_token=abc&page=2#top'), s, d)
      expect(d.exchange).toHaveBeenCalledWith('abc', false)
      expect(s.setSession).toHaveBeenCalledWith(good.kind === 'session' ? good.session : null)
      expect(s.loadPermissions).toHaveBeenCalled()
      expect(decision).toEqual({ path: '/sales/approvals', query: { page: '2' }, hash: '#top', replace: true })
    })

    it.each<[string, SsoOutcome, unknown, string | null]>([
      ['too many sessions', { kind: 'too-many-sessions' }, { name: 'login', query: { sso_max_sessions: '1' } }, null],
      ['failure', { kind: 'failed', message: 'Token expired.' }, { name: 'login', query: { error: 'sso_failed' } }, 'Token expired.'],
    ])('%s', async (_case, outcome, expected, message) => {
      const s = session(false)
      const d = deps(outcome)
      expect(await routeGuard(at('/?sso_token=abc'), s, d)).toEqual(expected)
      expect(s.setSession).not.toHaveBeenCalled()
      if (message) expect(d.notify).toHaveBeenCalledWith(message)
      else expect(d.notify).not.toHaveBeenCalled()
    })
  })
})
