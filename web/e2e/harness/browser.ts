import { mkdtempSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import { chromium } from 'playwright-core'
import type { BrowserContext } from 'playwright-core'
import { CHROMIUM_PATH, tmpRoot } from './paths'
import { mkdirSync } from 'node:fs'

export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
]

export interface BrowserSession {
  context: BrowserContext
  close(): Promise<void>
}

/** Debian's Chromium, headless, in a fresh user-data folder; service workers off so every load hits the server. */
export async function launchBrowser(): Promise<BrowserSession> {
  mkdirSync(tmpRoot, { recursive: true })
  const userDataDir = mkdtempSync(join(tmpRoot, 'chromium-'))
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: CHROMIUM_ARGS,
    serviceWorkers: 'block',
    viewport: { width: 1280, height: 800 },
  })
  return {
    context,
    close: async () => {
      await context.close()
      rmSync(userDataDir, { recursive: true, force: true })
    },
  }
}
