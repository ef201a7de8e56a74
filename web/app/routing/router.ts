import { createRouter, createWebHistory } from 'vue-router'
import type { RouteRecordRaw, Router } from 'vue-router'
import type { Pinia } from 'pinia'
import { useSessionStore } from '@shell/session'
import { routeGuard } from './guard'
import { resolvePage, topLevelPage } from './pages'
import { businessRoutes } from './routeTable'
import { useWorkspaceTabsStore } from '@app/tabs/useWorkspaceTabs'

declare module 'vue-router' {
  interface RouteMeta {
    title?: string
    tabTitle?: string
    requiresAuth?: boolean
    /** Comma-separated; any one suffices. */
    permission?: string
    guestOnly?: boolean
    fullPage?: boolean
    noTab?: boolean
  }
}

export const HOME_PATH = '/'

function businessChildren(): RouteRecordRaw[] {
  return businessRoutes.map((r) => {
    const resolved = resolvePage(r.page, r.name)
    return {
      path: r.path,
      name: r.name,
      component: resolved.component,
      props: resolved.screen ? { screen: resolved.screen } : false,
      meta: {
        title: r.title,
        ...(r.tabTitle ? { tabTitle: r.tabTitle } : {}),
        requiresAuth: true,
        ...(r.permission ? { permission: r.permission } : {}),
        ...(r.fullPage ? { fullPage: true } : {}),
        ...(r.noTab ? { noTab: true } : {}),
      },
    }
  })
}

export function buildRoutes(): RouteRecordRaw[] {
  return [
    {
      path: '/login',
      name: 'login',
      component: topLevelPage('auth/LoginPage'),
      meta: { title: 'Sign in', guestOnly: true, noTab: true },
    },
    {
      path: '/password/reset',
      name: 'password-reset',
      component: topLevelPage('auth/PasswordResetPage'),
      meta: { title: 'Reset Password', guestOnly: true, noTab: true },
    },
    {
      path: '/invite/accept',
      name: 'invite-accept',
      component: topLevelPage('auth/InviteAcceptPage'),
      meta: { title: 'Accept Invitation', noTab: true },
    },
    {
      path: '/pos',
      name: 'pos',
      component: topLevelPage('pos/PosPage'),
      meta: { title: 'POS Terminal', requiresAuth: true, permission: 'pos.create', noTab: true },
    },
    { path: '/error', name: 'error', component: topLevelPage('ErrorPage'), meta: { title: 'Error', noTab: true } },
    // The desktop host opens its window on the entry file itself.
    { path: '/index.html', redirect: '/' },
    { path: '/settings', redirect: '/settings/profile' },
    { path: '/profile', redirect: '/settings/profile' },
    { path: '/profile/sessions', redirect: { path: '/settings/profile', query: { tab: 'sessions' } } },
    { path: '/admin/settings', redirect: '/settings/general' },
    {
      path: '/reports/print-preview',
      name: 'report-print-preview',
      component: topLevelPage('print/ReportPrintPreviewPage'),
      meta: { title: 'Print Preview', requiresAuth: true, noTab: true },
    },
    {
      path: '/print/bulk-preview',
      name: 'bulk-print-preview',
      component: topLevelPage('print/BulkPrintPreviewPage'),
      meta: { title: 'Bulk Print Preview', requiresAuth: true, noTab: true },
    },
    {
      path: '/',
      component: () => import('@app/frame/AppFrame.vue'),
      meta: { requiresAuth: true },
      children: businessChildren(),
    },
    {
      path: '/:pathMatch(.*)*',
      name: 'not-found',
      component: topLevelPage('NotFoundPage'),
      meta: { title: 'Page Not Found', noTab: true },
    },
  ]
}

export function createAppRouter(pinia: Pinia, routes: RouteRecordRaw[] = buildRoutes()): Router {
  const router = createRouter({ history: createWebHistory('/'), routes })
  router.beforeEach((to) => routeGuard(to, useSessionStore(pinia)))
  router.afterEach((to, _from, failure) => {
    if (failure) return
    document.title = to.meta.title ? `${to.meta.title} · Merova ERP` : 'Merova ERP'
    // Only the business frame shows tabs; its routes are the children of "/".
    if (to.matched[0]?.path === HOME_PATH) useWorkspaceTabsStore(pinia).visit(to)
  })
  return router
}
