// The real desktop window (an automation build of merova-desktop) driven through WebKitWebDriver's
// W3C HTTP API on loopback, as the C++ desktop tests start it: its own data folders, a private
// inspector port, and a test display (Xvfb when none is given).
import { spawn } from 'node:child_process'
import type { ChildProcess } from 'node:child_process'
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { freeLoopbackPort } from '@e2e/harness/ports'
import { repoRoot, tmpRoot } from '@e2e/harness/paths'
import type { BenchPage } from './posSteps'
import { findBelow, residentMiB } from './procMemory'

const APP_ORIGIN = 'merova://localhost'
// The W3C element reference key.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf'

type Json = null | boolean | number | string | Json[] | { [key: string]: Json }

class WebDriverError extends Error {}

/** The few W3C WebDriver calls the bench makes, to a driver on a loopback port. */
class WebDriver {
  private session = ''

  constructor(private readonly base: string) {}

  async request(method: string, path: string, body?: Json): Promise<Json> {
    const answer = await fetch(`${this.base}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    const parsed = (await answer.json()) as { value: Json }
    const value = parsed.value
    if (!answer.ok) {
      const detail = value !== null && typeof value === 'object' && !Array.isArray(value) ? `${String(value.error)}: ${String(value.message)}` : String(value)
      throw new WebDriverError(`WebDriver ${method} ${path}: ${detail}`)
    }
    return value
  }

  call(method: string, path: string, body?: Json): Promise<Json> {
    return this.request(method, `/session/${this.session}${path}`, body)
  }

  async start(): Promise<void> {
    const value = (await this.request('POST', '/session', { capabilities: {} })) as { sessionId: string }
    this.session = value.sessionId
    await this.call('POST', '/timeouts', { script: 600_000, pageLoad: 300_000, implicit: 0 })
  }

  async end(): Promise<void> {
    if (this.session !== '') await this.request('DELETE', `/session/${this.session}`).catch(() => undefined)
    this.session = ''
  }

  async elements(selector: string): Promise<string[]> {
    const found = (await this.call('POST', '/elements', { using: 'css selector', value: selector })) as { [ELEMENT]: string }[]
    return found.map((e) => e[ELEMENT])
  }

  async keys(...values: string[]): Promise<void> {
    const actions: Json[] = []
    for (const value of values) actions.push({ type: 'keyDown', value }, { type: 'keyUp', value })
    await this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] })
  }
}

// WebDriver's key codes for the named keys the steps press.
const KEY_CODES = { Enter: '\uE007', Backspace: '\uE003' } as const

async function until(what: string, check: () => Promise<boolean>, limitMs = 60_000): Promise<void> {
  const end = Date.now() + limitMs
  let last: unknown = null
  while (Date.now() < end) {
    try {
      if (await check()) return
    } catch (error) {
      last = error
    }
    await new Promise((r) => setTimeout(r, 200))
  }
  throw new Error(`${what} did not happen in ${limitMs / 1000} s${last ? `: ${String(last)}` : ''}`)
}

/** An X display for the window: the caller's DISPLAY, else a private Xvfb. */
async function display(): Promise<{ name: string; stop(): void }> {
  if (process.env.DISPLAY) return { name: process.env.DISPLAY, stop: () => undefined }
  for (let n = 90 + Math.floor(Math.random() * 100); n < 400; n += 1) {
    if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue
    const xvfb = spawn('Xvfb', [`:${n}`, '-screen', '0', '1680x1050x24', '-nolisten', 'tcp'], { stdio: 'ignore' })
    try {
      await until('Xvfb', async () => existsSync(`/tmp/.X11-unix/X${n}`) || xvfb.exitCode !== null, 10_000)
    } catch {
      // checked below
    }
    if (xvfb.exitCode === null && existsSync(`/tmp/.X11-unix/X${n}`)) return { name: `:${n}`, stop: () => xvfb.kill() }
    xvfb.kill()
  }
  throw new Error('no free X display for Xvfb')
}

function stopChild(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve()
  return new Promise((resolve) => {
    const force = setTimeout(() => child.kill('SIGKILL'), 5000)
    child.once('exit', () => {
      clearTimeout(force)
      resolve()
    })
    child.kill('SIGTERM')
  })
}

export interface DesktopWindow {
  page: BenchPage
  /** Peak resident memory of the window's web process since the last `resetPeak`, in MiB. */
  webProcessPeakMiB(): number
  resetPeak(): void
  close(): Promise<void>
}

/** Where the window's binary is: MEROVA_DESKTOP, else the worktree's Release build. */
export function desktopBinary(): string | null {
  const path = process.env.MEROVA_DESKTOP ?? join(repoRoot, 'build-release/merova-desktop')
  return existsSync(path) ? path : null
}

/** Starts merova-desktop with automation and attaches WebKitWebDriver to it. */
export async function openDesktopWindow(binary: string): Promise<DesktopWindow> {
  mkdirSync(tmpRoot, { recursive: true })
  const root = mkdtempSync(join(tmpRoot, 'desktop-'))
  mkdirSync(join(root, 'data'))
  mkdirSync(join(root, 'cache'))
  const screen = await display()
  const inspector = await freeLoopbackPort()
  const driverPort = await freeLoopbackPort()
  const log = join(root, 'desktop.log')
  writeFileSync(log, '')
  const app = spawn(binary, ['--automation', `--record-external=${join(root, 'opened')}`], {
    env: {
      ...process.env,
      DISPLAY: screen.name,
      WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}`,
      XDG_DATA_HOME: join(root, 'data'),
      XDG_CACHE_HOME: join(root, 'cache'),
    },
    stdio: 'ignore',
  })
  const driverProcess = spawn('WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${inspector}`], { stdio: 'ignore' })
  const driver = new WebDriver(`http://127.0.0.1:${driverPort}`)
  const close = async () => {
    await driver.end()
    await stopChild(driverProcess)
    await stopChild(app)
    screen.stop()
    rmSync(root, { recursive: true, force: true })
  }
  try {
    await until('WebKitWebDriver', async () => (await driver.request('GET', '/status')) !== null)
    await until('a WebDriver session on the window', async () => {
      if (app.exitCode !== null) throw new Error(`merova-desktop exited (${app.exitCode})`)
      await driver.start()
      return true
    })
    await driver.call('POST', '/window/rect', { width: 1366, height: 768 }).catch((e: unknown) => console.log(`[bench] window size not set: ${String(e)}`))
    const page = webDriverPage(driver)
    await until('the main page and its bridge', () =>
      page.run(() => document.readyState === 'complete' && typeof (window as { __MEROVA__?: unknown }).__MEROVA__ === 'object', null),
    )
    const webProcess = () => findBelow(app.pid ?? -1, 'WebKitWebProcess')
    return {
      page,
      webProcessPeakMiB: () => {
        const pid = webProcess()
        return pid === null ? Number.NaN : residentMiB(pid).peak
      },
      resetPeak: () => {
        // Writing 5 to clear_refs starts the process's VmHWM again from its current size.
        const pid = webProcess()
        if (pid !== null) writeFileSync(`/proc/${pid}/clear_refs`, '5')
      },
      close,
    }
  } catch (error) {
    await close()
    throw error
  }
}

/** Waits until at least `count` elements match (an app page renders after its load event). */
async function present(page: BenchPage, selector: string, count = 1): Promise<void> {
  const found = await page.run(
    ({ s, n }) =>
      new Promise<boolean>((resolve) => {
        const until = performance.now() + 30_000
        const poll = () => {
          if (document.querySelectorAll(s).length >= n) resolve(true)
          else if (performance.now() > until) resolve(false)
          else setTimeout(poll, 20)
        }
        poll()
      }),
    { s: selector, n: count },
  )
  if (!found) throw new Error(`${count} of ${selector} not in the page after 30 s`)
}

function webDriverPage(driver: WebDriver): BenchPage {
  return {
    async run<A, R>(fn: (arg: A) => R | Promise<R>, arg: A): Promise<R> {
      // The driver hands the completion callback as the last argument; a rejection comes back as text.
      const script = `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn.toString()})(arguments[0]))
          .then((value) => done({ value: value === undefined ? null : value }), (e) => done({ error: String(e && e.message || e) }))`
      const answer = (await driver.call('POST', '/execute/async', { script, args: [arg as Json] })) as { value?: R; error?: string }
      if (answer.error !== undefined) throw new Error(`in the page: ${answer.error}`)
      return answer.value as R
    },
    typeKey: (ch) => driver.keys(ch),
    pressKey: (key) => driver.keys(KEY_CODES[key]),
    async fill(selector, text) {
      // Found and filled in one go: the app may still be replacing the page it has just loaded.
      await this.run(
        ({ selector: s, text: t }) =>
          new Promise<void>((resolve, reject) => {
            const until = performance.now() + 30_000
            const poll = () => {
              const el = document.querySelector<HTMLInputElement>(s)
              if (!el) {
                if (performance.now() > until) reject(new Error(`no ${s} after 30 s`))
                else setTimeout(poll, 20)
                return
              }
              el.focus()
              el.value = t
              el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: t === '' ? 'deleteContentBackward' : 'insertText', data: t || null }))
              resolve()
            }
            poll()
          }),
        { selector, text },
      )
    },
    async click(selector, nth) {
      await present(this, selector, nth + 1)
      const found = await driver.elements(selector)
      if (found.length <= nth) throw new Error(`only ${found.length} of ${selector}`)
      // A mouse press and release on the element's middle, as a person clicks.
      await driver.call('POST', '/actions', {
        actions: [
          {
            type: 'pointer',
            id: 'mouse',
            parameters: { pointerType: 'mouse' },
            actions: [
              { type: 'pointerMove', origin: { [ELEMENT]: found[nth] }, x: 0, y: 0 },
              { type: 'pointerDown', button: 0 },
              { type: 'pointerUp', button: 0 },
            ],
          },
        ],
      })
    },
    async open(path) {
      await driver.call('POST', '/url', { url: `${APP_ORIGIN}${path}` })
    },
    async bare(html) {
      await driver.call('POST', '/url', { url: `data:text/html,${encodeURIComponent(html)}` })
    },
    pause: (ms) => new Promise((r) => setTimeout(r, ms)),
  }
}
