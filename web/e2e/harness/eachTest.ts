import { afterEach, beforeEach } from 'vitest'
import type { Page } from 'playwright-core'
import { launchBrowser } from './browser'
import type { BrowserSession } from './browser'
import { desktopSkipReason, openDesktopSession } from './desktopSession'
import type { DesktopSession, DesktopSessionOptions } from './desktopSession'
import { SKIP_NO_SERVICE, serviceAvailable } from './paths'

/** Filled in before each test of the suite that asked for it. */
export interface BrowserPageFixture {
  browser: BrowserSession
  page: Page
}

/** Before each test: a fresh browser with one page, not signed in (skipped without the demo service); closed after. */
export function browserPageEachTest(): BrowserPageFixture {
  const fixture = {} as BrowserPageFixture
  let open: BrowserSession | null = null
  beforeEach(async (context) => {
    if (!serviceAvailable()) context.skip(SKIP_NO_SERVICE)
    open = await launchBrowser()
    fixture.browser = open
    fixture.page = await open.context.newPage()
  })
  afterEach(async () => {
    await open?.close()
    open = null
  })
  return fixture
}

/**
 * Before each test: a fresh desktop session at `origin` (skipped where the desktop mode can't run); closed after.
 * `options` may be a function, read before each test (a private CUPS server started in `beforeAll`, say).
 */
export function desktopSessionEachTest(origin: string, options?: DesktopSessionOptions | (() => DesktopSessionOptions)): DesktopSession {
  const fixture = {} as DesktopSession
  let open: DesktopSession | null = null
  beforeEach(async (context) => {
    const reason = desktopSkipReason()
    if (reason) context.skip(reason)
    open = await openDesktopSession(origin, typeof options === 'function' ? options() : options)
    Object.assign(fixture, open)
  })
  afterEach(async () => {
    await open?.close()
    open = null
  })
  return fixture
}
