import type { VisibleEntry } from '@app/menu/menu'

export interface LandingLink {
  path: string
  label: string
  /** The menu group the entry sits in, when it has one. */
  group: string
  icon: string
}

export const POS_LINK: LandingLink = { path: '/pos', label: 'POS Terminal', group: 'POS', icon: 'pi pi-desktop' }

/**
 * What a user without the dashboard may open, from the menu they see: the counter first when they
 * may sell, then every entry that is not greyed out. The dashboard itself is left out.
 */
export function landingLinks(menu: readonly VisibleEntry[], canSell: boolean): LandingLink[] {
  const links: LandingLink[] = canSell ? [POS_LINK] : []
  for (const entry of menu) {
    if (entry.type === 'item') {
      if (entry.path !== '/' && !entry.disabled) links.push({ path: entry.path, label: entry.label, group: '', icon: entry.icon ?? 'pi pi-circle' })
    } else if (entry.type === 'group') {
      for (const child of entry.children) {
        if (!child.disabled) links.push({ path: child.path, label: child.label, group: entry.label, icon: entry.icon })
      }
    }
  }
  return links
}
