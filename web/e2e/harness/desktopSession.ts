import type { Page } from 'playwright-core'
import { signIn } from './appPage'
import { launchBrowser } from './browser'
import type { BrowserSession } from './browser'
import { startBridge } from './bridgeProcess'
import type { BridgeProcess } from './bridgeProcess'
import { installDesktopBridge } from './desktop'
import { SKIP_NO_BRIDGE, SKIP_NO_SERVICE, bridgeAvailable, serviceAvailable } from './paths'

/** Why desktop-mode tests cannot run on this machine, or null when they can. */
export function desktopSkipReason(): string | null {
  if (!serviceAvailable()) return SKIP_NO_SERVICE
  if (!bridgeAvailable()) return SKIP_NO_BRIDGE
  return null
}

export interface DesktopSession {
  browser: BrowserSession
  bridge: BridgeProcess
  page: Page
  close(): Promise<void>
}

export interface DesktopSessionOptions {
  /** Added to the bridge's environment, e.g. a private CUPS_SERVER. */
  bridgeEnv?: NodeJS.ProcessEnv
  /** Runs on the new page before sign-in (clock, listeners). */
  prepare?: (page: Page) => Promise<void> | void
  /** Leave the page signed out (the test signs in where and when it needs). */
  signedOut?: boolean
}

/** A browser whose pages talk to a fresh merova-bridge, as inside the desktop host, and one page signed in at `origin`. */
export async function openDesktopSession(origin: string, options: DesktopSessionOptions = {}): Promise<DesktopSession> {
  const browser = await launchBrowser()
  const bridge = startBridge(options.bridgeEnv)
  const close = async () => {
    await browser.close()
    await bridge.close()
  }
  try {
    await installDesktopBridge(browser.context, bridge)
    const page = await browser.context.newPage()
    await options.prepare?.(page)
    if (!options.signedOut) await signIn(page, origin)
    return { browser, bridge, page, close }
  } catch (error) {
    await close()
    throw error
  }
}
