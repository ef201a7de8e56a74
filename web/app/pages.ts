import type { Component } from 'vue'
import type { RouteComponent } from 'vue-router'
import { screens } from './screens'
import type { ScreenSpec } from './screenTypes'

type PageLoader = () => Promise<Component>

// Every page module below the pages folder, loaded on first use.
const pageModules = import.meta.glob<Component>('../src/pages/**/*.vue', { import: 'default' })

export const DASHBOARD_PAGE = 'dashboard/DashboardPage'

export function pageExists(page: string): boolean {
  return `../src/pages/${page}.vue` in pageModules
}

function loader(page: string): PageLoader {
  const found = pageModules[`../src/pages/${page}.vue`]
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
  if (screen) return { component: loader('common/GenericScreen'), screen }
  return { component: loader(DASHBOARD_PAGE) }
}

export function topLevelPage(page: string): RouteComponent {
  return loader(pageExists(page) ? page : DASHBOARD_PAGE)
}
