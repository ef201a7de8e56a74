import { afterEach, beforeEach, describe, expect, inject, it } from 'vitest'
import type { Page, Request } from 'playwright-core'
import { signIn, storedItem, tryNowUntilClear, watchLogoutFailures } from './harness/appPage'
import { launchBrowser } from './harness/browser'
import type { BrowserSession } from './harness/browser'
import { startBridge } from './harness/bridgeProcess'
import type { BridgeProcess } from './harness/bridgeProcess'
import { installDesktopBridge } from './harness/desktop'
import { clearFaults, expireAccessTokens, injectFault, takeApiDown } from './harness/demoService'
import { SKIP_NO_BRIDGE, SKIP_NO_SERVICE, bridgeAvailable, serviceAvailable } from './harness/paths'

const OFFLINE_MESSAGE = 'You are offline. Creating, editing and deleting are disabled until you reconnect.'

type Mode = 'browser' | 'desktop'

if (!serviceAvailable()) console.warn(`[e2e] skipping shell tests: ${SKIP_NO_SERVICE}`)
if (serviceAvailable() && !bridgeAvailable()) console.warn(`[e2e] skipping desktop-mode tests: ${SKIP_NO_BRIDGE}`)

function modeAvailable(mode: Mode): boolean {
  return serviceAvailable() && (mode === 'browser' || bridgeAvailable())
}

describe.each<Mode>(['browser', 'desktop'])('%s mode', (mode) => {
  const origin = inject('serviceOrigin')
  let browser: BrowserSession
  let bridge: BridgeProcess | null = null
  let page: Page

  async function storeUnlocked(): Promise<unknown> {
    const reply = await bridge!.call('store_is_unlocked', {})
    return 'ok' in reply ? reply.ok : `merova-bridge: ${reply.err}`
  }

  beforeEach(async (context) => {
    if (!modeAvailable(mode)) context.skip(mode === 'desktop' && serviceAvailable() ? SKIP_NO_BRIDGE : SKIP_NO_SERVICE)
    await clearFaults(origin)
    browser = await launchBrowser()
    if (mode === 'desktop') {
      bridge = startBridge()
      await installDesktopBridge(browser.context, bridge)
    }
    page = await browser.context.newPage()
  })

  afterEach(async () => {
    await browser?.close()
    await bridge?.close()
    bridge = null
    if (serviceAvailable()) await clearFaults(origin)
  })

  it('signs in and out', async () => {
    await signIn(page, origin)
    expect(await storedItem(page, 'auth_token')).toBeTruthy()
    if (bridge) {
      await expect.poll(storeUnlocked).toBe(true)
      expect(bridge.log.find((c) => c.cmd === 'store_unlock')?.args).toEqual({ tenantId: expect.any(Number) })
    }
    await page.getByTestId('signed-in-as').click()
    await page.getByTestId('sign-out').click()
    await page.waitForURL(/\/login/)
    expect(await storedItem(page, 'auth_token')).toBeNull()
    expect(await storedItem(page, 'auth_user')).toBeNull()
    if (bridge) await expect.poll(storeUnlocked).toBe(false)
  })

  it(mode === 'desktop' ? 'refuses a POST while offline before sending it' : 'sends a POST while offline', async () => {
    await signIn(page, origin)
    const logoutFailures = watchLogoutFailures(page)
    const logoutRequests: Request[] = []
    page.on('request', (request) => {
      if (request.url().endsWith('/api/auth/logout')) logoutRequests.push(request)
    })
    await browser.context.setOffline(true)
    // In the browser the offline overlay covers the page; the user menu is used underneath it.
    await page.getByTestId('signed-in-as').evaluate((button: HTMLElement) => button.click())
    await page.getByTestId('sign-out').evaluate((item: HTMLElement) => item.click())
    await page.waitForURL(/\/login/)
    await expect.poll(() => logoutFailures.length).toBe(1)
    if (mode === 'desktop') {
      expect(logoutRequests).toHaveLength(0)
      expect(logoutFailures[0]).toEqual({ message: OFFLINE_MESSAGE, status: 0 })
    } else {
      expect(logoutRequests).toHaveLength(1)
      expect(logoutFailures[0]).not.toMatchObject({ status: 0 })
    }
    await browser.context.setOffline(false)
  })

  it('a 503 shows the maintenance overlay and a successful probe clears it', async () => {
    await signIn(page, origin)
    await takeApiDown(origin, 503)
    await page.reload()
    const overlay = page.getByRole('alertdialog')
    await overlay.getByText("We'll be right back").waitFor()
    await overlay.getByText('Reconnecting automatically').waitFor()
    await clearFaults(origin)
    await tryNowUntilClear(overlay)
    await page.getByTestId('signed-in-as').waitFor()
  })

  it.skipIf(mode === 'desktop')('a 409 shows "App needs to reload" and reloads', async () => {
    await signIn(page, origin)
    await injectFault(origin, { path: 'auth/me', status: 409, count: 1 })
    await page.reload()
    const overlay = page.getByRole('alertdialog')
    await overlay.getByText('App needs to reload').waitFor()
    await overlay.getByText(/Reloading in \ds…/).waitFor()
    // Mark this document; the automatic reload replaces it with one that has no mark.
    await page.evaluate(() => ((window as unknown as { beforeReload: boolean }).beforeReload = true))
    await page.waitForEvent('load', { timeout: 20_000 })
    await page.getByTestId('signed-in-as').waitFor()
    expect(await page.evaluate(() => (window as unknown as { beforeReload?: boolean }).beforeReload)).toBeUndefined()
  })

  it('refreshes an expired access token without leaving the page', async () => {
    await signIn(page, origin)
    const refreshes: string[] = []
    page.on('request', (request) => {
      if (request.url().endsWith('/api/auth/refresh')) refreshes.push(request.method())
    })
    const before = await storedItem(page, 'auth_token')
    await expireAccessTokens(origin)
    await page.reload()
    await page.getByTestId('signed-in-as').waitFor()
    await expect.poll(() => refreshes, { timeout: 15_000 }).toEqual(['POST'])
    const token = await storedItem(page, 'auth_token')
    expect(token).toBeTruthy()
    expect(token).not.toBe(before)
    expect(page.url()).not.toContain('/login')
  })
})
