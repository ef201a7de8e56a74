import type { Component } from 'vue'
import type { RouteComponent } from 'vue-router'
import { screens } from './screens'
import type { ScreenSpec } from './screenTypes'

type PageLoader = () => Promise<Component>

// Only files named *Page.vue are routable by name; views and parts beside them are not.
const globbed = import.meta.glob<Component>('@pages/**/*Page.vue', { import: 'default' })
// Keyed by the page name below the pages folder, without ".vue".
const pageModules: Record<string, PageLoader> = Object.fromEntries(
  Object.entries(globbed).map(([file, load]) => [file.replace(/^.*?\/src\/pages\//, '').replace(/\.vue$/, ''), load]),
)
const genericScreen: PageLoader = () => import('@pages/common/GenericScreen.vue').then((m) => m.default)

export const DASHBOARD_PAGE = 'dashboard/DashboardPage'

export function pageExists(page: string): boolean {
  return Object.hasOwn(pageModules, page)
}

function loader(page: string): PageLoader {
  const found = pageExists(page) ? pageModules[page] : undefined
  if (!found) throw new Error(`No page ${page}`)
  return found
}

export interface ResolvedPage {
  component: RouteComponent
  screen?: ScreenSpec
}

/**
 * A route's page: its own page file when there is one, else the generic screen described for the
 * route, else the dashboard.
 */
export function resolvePage(page: string, routeName: string): ResolvedPage {
  if (pageExists(page)) return { component: loader(page) }
  const screen = screens[routeName]
  if (screen) return { component: genericScreen, screen }
  return { component: loader(DASHBOARD_PAGE) }
}

export function topLevelPage(page: string): RouteComponent {
  return loader(pageExists(page) ? page : DASHBOARD_PAGE)
}
