import { describe, expect, inject, it } from 'vitest'
import { mkdirSync } from 'node:fs'
import { join } from 'node:path'
import type { Locator, Page } from 'playwright-core'
import { firstDataRow, signIn } from './harness/appPage'
import { SKIP_NO_SERVICE, serviceAvailable, tmpRoot } from './harness/paths'
import { browserPageEachTest } from './harness/eachTest'
import { businessRoutes } from '@app/routing/routeTable'
import { screens } from '@app/routing/screens'

// Every routed screen, and the drawers and dialogs any screen opens the same way, at the two window
// sizes a shop's computers have: nothing may run off to the side or cut a field off.

if (!serviceAvailable()) console.warn(`[e2e] skipping layout tests: ${SKIP_NO_SERVICE}`)

const SIZES = [
  { width: 1366, height: 768 },
  { width: 1920, height: 1080 },
] as const

const shots = join(tmpRoot, 'layout-shots')

/**
 * The business routes with a record id filled in (the first records exist in the seeded shop), by
 * module. An edit form is the create form with a record in it, so one edit route stands for them.
 */
const ROUTE_PATHS = businessRoutes.filter((r) => !r.path.endsWith(':id/edit') || r.path === 'sales/orders/:id/edit').map((r) => `/${r.path.replace(/:id/g, '1')}`)
// Every tab of a settings screen, beyond the first that its plain path shows.
const SETTINGS_TABS = businessRoutes.flatMap((r) => {
  const screen = screens[r.name]
  return screen?.kind === 'settings' ? screen.sections.slice(1).map((s) => `/${r.path}?tab=${s.key}`) : []
})
const LAYOUT_PATHS = ['/pos', ...ROUTE_PATHS, ...SETTINGS_TABS]
const MODULES = [...new Set(LAYOUT_PATHS.map((p) => p.split('/')[1] || 'home'))]
const pathsOf = (module: string) => LAYOUT_PATHS.filter((p) => (p.split('/')[1] || 'home') === module)

interface Overflow {
  where: string
  scrollWidth: number
  clientWidth: number
}

interface CutField {
  field: string
  right: number
  limit: number
}

/** What runs off to the side: the document, the page's own scroll area, and each open drawer's or dialog's content. */
async function overflows(page: Page): Promise<{ boxes: Overflow[]; fields: CutField[] }> {
  return page.evaluate(() => {
    const boxes: Array<{ where: string; scrollWidth: number; clientWidth: number }> = []
    const check = (where: string, el: Element | null) => {
      if (el && el.scrollWidth > el.clientWidth + 1) boxes.push({ where, scrollWidth: el.scrollWidth, clientWidth: el.clientWidth })
    }
    check('document', document.documentElement)
    check('page', document.querySelector('.frame__content'))
    document.querySelectorAll('.p-drawer-content, .p-dialog-content').forEach((el, i) => check(`${el.className.split(' ')[0]} #${i}`, el))
    // A field is cut off when it reaches past the box that holds it on screen (its drawer or dialog, else the window).
    const fields: Array<{ field: string; right: number; limit: number }> = []
    document.querySelectorAll('input:not([type=hidden]), textarea, select, .p-select, .p-datepicker, .p-inputnumber, .p-toggleswitch').forEach((el) => {
      const rect = el.getBoundingClientRect()
      if (rect.width === 0 || rect.height === 0) return
      const holder = el.closest('.p-drawer, .p-dialog')
      const limit = holder ? holder.getBoundingClientRect().right : window.innerWidth
      if (rect.right > limit + 1 || rect.left < -1) {
        const name = el.getAttribute('aria-label') ?? el.getAttribute('id') ?? el.getAttribute('name') ?? el.className
        fields.push({ field: String(name), right: Math.round(rect.right), limit: Math.round(limit) })
      }
    })
    return { boxes, fields }
  })
}

/** Waits until the screen has its data: no request in flight for a moment and no spinner or table mask. */
async function settled(page: Page): Promise<void> {
  await page.waitForLoadState('networkidle', { timeout: 5000 }).catch(() => undefined)
  await page.locator('.p-progressspinner, .p-datatable-mask').first().waitFor({ state: 'detached', timeout: 5000 }).catch(() => undefined)
}

async function checkAtEverySize(page: Page, label: string, found: Array<{ at: string; boxes: Overflow[]; fields: CutField[] }>): Promise<void> {
  for (const size of SIZES) {
    await page.setViewportSize(size)
    // Drawers slide in; a resize may reflow a table.
    await page.waitForTimeout(250)
    const result = await overflows(page)
    const at = `${label} at ${size.width}x${size.height}`
    await page.screenshot({ path: join(shots, `${at.replace(/[^\w.-]+/g, '_')}.png`) })
    if (result.boxes.length || result.fields.length) found.push({ at, ...result })
  }
}

async function closeDrawer(page: Page, drawer: Locator): Promise<void> {
  await page.keyboard.press('Escape')
  await drawer.waitFor({ state: 'detached' })
}

describe('screens at 1366x768 and 1920x1080', () => {
  const origin = inject('serviceOrigin')
  const tab = browserPageEachTest()

  it.each(MODULES)('no screen of %s nor its detail drawer runs off to the side', { timeout: 300_000 }, async (module) => {
    const { page } = tab
    mkdirSync(shots, { recursive: true })
    // A page left with unsaved changes asks before it goes; these visits change nothing.
    page.on('dialog', (d) => void d.accept())
    await signIn(page, origin)
    const found: Array<{ at: string; boxes: Overflow[]; fields: CutField[] }> = []
    for (const path of pathsOf(module)) {
      await page.setViewportSize(SIZES[0])
      await page.goto(`${origin}${path}`, { waitUntil: 'domcontentloaded' })
      await settled(page)
      await checkAtEverySize(page, path, found)
      // A list's detail drawer, opened from its first row.
      const firstRow = firstDataRow(page)
      if (!path.includes('/report') && (await firstRow.count()) > 0 && (await page.locator('.detail-drawer').count()) === 0) {
        await page.setViewportSize(SIZES[0])
        await firstRow.locator('td').first().click()
        const drawer = page.locator('.detail-drawer')
        if (await drawer.waitFor({ timeout: 2000 }).then(() => true, () => false)) {
          await checkAtEverySize(page, `${path} details`, found)
          await closeDrawer(page, drawer)
        }
      }
    }
    expect(found).toEqual([])
  })

  it('neither the item drawer nor the help drawer runs off to the side', async () => {
    const { page } = tab
    mkdirSync(shots, { recursive: true })
    await signIn(page, origin)
    const found: Array<{ at: string; boxes: Overflow[]; fields: CutField[] }> = []
    await page.setViewportSize(SIZES[0])
    await page.goto(`${origin}/inventory/items`)
    await settled(page)
    await page.getByRole('button', { name: 'New Item' }).click()
    const itemDrawer = page.getByTestId('item-form-drawer')
    await itemDrawer.waitFor()
    for (const tabName of ['Details', 'Pricing', 'Additional']) {
      await itemDrawer.getByRole('tab', { name: tabName }).click()
      await checkAtEverySize(page, `item drawer ${tabName}`, found)
    }
    await page.setViewportSize(SIZES[0])
    await page.getByTestId('item-discard').click()
    await itemDrawer.waitFor({ state: 'detached' })

    await page.getByTestId('help-button').click()
    await page.getByTestId('help-drawer').waitFor()
    await checkAtEverySize(page, 'help drawer', found)

    expect(found).toEqual([])
  })

  it('the item drawer is about 46rem wide and the detail drawer about 36rem', async () => {
    const { page } = tab
    await signIn(page, origin)
    await page.setViewportSize(SIZES[1])
    await page.goto(`${origin}/inventory/items`)
    await page.getByRole('button', { name: 'New Item' }).click()
    const drawer = page.locator('.item-drawer')
    await drawer.waitFor()
    await expect.poll(async () => Math.round((await drawer.boundingBox())?.width ?? 0)).toBe(46 * 16)
    await page.goto(`${origin}/sales/orders`)
    await firstDataRow(page).locator('td').first().click()
    const details = page.locator('.detail-drawer')
    await details.waitFor()
    await expect.poll(async () => Math.round((await details.boundingBox())?.width ?? 0)).toBe(36 * 16)
  })
})
