import { createRouter, createWebHistory } from 'vue-router'
import type { RouteRecordRaw, Router } from 'vue-router'
import type { Pinia } from 'pinia'
import { useSessionStore } from '../shell/session'

declare module 'vue-router' {
  interface RouteMeta {
    title?: string
    requiresAuth?: boolean
    permission?: string
    guestOnly?: boolean
    fullPage?: boolean
    noTab?: boolean
  }
}

export const HOME_PATH = '/'

// The route table grows module by module; each entry names its page lazily.
export const appRoutes: RouteRecordRaw[] = [
  {
    path: '/login',
    name: 'login',
    component: () => import('../src/pages/auth/LoginPage.vue'),
    meta: { title: 'Sign in', guestOnly: true, noTab: true },
  },
  {
    path: '/',
    name: 'home',
    component: () => import('../src/pages/home/HomePage.vue'),
    meta: { title: 'Home', requiresAuth: true },
  },
  {
    path: '/:pathMatch(.*)*',
    name: 'not-found',
    component: () => import('../src/pages/NotFoundPage.vue'),
    meta: { title: 'Not found', noTab: true },
  },
]

export function createAppRouter(pinia: Pinia, routes: RouteRecordRaw[] = appRoutes): Router {
  const router = createRouter({ history: createWebHistory('/'), routes })
  router.beforeEach((to) => {
    const session = useSessionStore(pinia)
    if (to.meta.requiresAuth && !session.isAuthenticated) {
      return { name: 'login', query: { redirect: to.fullPath } }
    }
    if (to.meta.guestOnly && session.isAuthenticated) return HOME_PATH
    if (to.meta.permission && !session.hasPermission(to.meta.permission)) return HOME_PATH
    return true
  })
  router.afterEach((to) => {
    document.title = to.meta.title ? `${to.meta.title} · Merova ERP` : 'Merova ERP'
  })
  return router
}
