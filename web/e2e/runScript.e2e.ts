import { spawn } from 'node:child_process'
import type { ChildProcess } from 'node:child_process'
import { afterEach, describe, expect, it } from 'vitest'
import { repoRoot, serviceAvailable, SKIP_NO_SERVICE } from './harness/paths'
import { freeLoopbackPort } from './harness/ports'

const READY = /Merova ERP is running at (\S+)/

describe('serving the browser deployment (run.sh without a display)', () => {
  let child: ChildProcess | null = null

  afterEach(() => {
    // The script runs in its own process group; end whatever is left of it.
    if (child?.pid !== undefined && child.exitCode === null) {
      try {
        process.kill(-child.pid, 'SIGTERM')
      } catch {
        // already gone
      }
    }
    child = null
  })

  it('prints the app address once it answers, says how to stop, and stops on Ctrl+C', { timeout: 300_000 }, async (context) => {
    if (!serviceAvailable()) context.skip(SKIP_NO_SERVICE)
    const port = await freeLoopbackPort()
    const env: NodeJS.ProcessEnv = { ...process.env, MEROVA_PORT: String(port) }
    delete env.DISPLAY
    delete env.WAYLAND_DISPLAY
    const script = spawn('bash', ['scripts/serve-web.sh'], { cwd: repoRoot, env, stdio: ['ignore', 'pipe', 'pipe'], detached: true })
    child = script
    let output = ''
    const ready = new Promise<string>((resolve, reject) => {
      script.stdout?.on('data', (chunk: Buffer) => {
        output += chunk.toString()
        const match = READY.exec(output)
        if (match) resolve(match[1])
      })
      script.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()))
      script.once('exit', (code) => reject(new Error(`serve-web.sh exited (${code}) before it was ready:\n${output}`)))
    })
    const address = await ready
    // The address is printed only once the app answers there.
    const page = await fetch(address)
    expect(address).toBe(`http://127.0.0.1:${port}/`)
    expect(page.status).toBe(200)
    expect(await page.text()).toContain('<div id="app">')
    expect(output).toContain('Press Ctrl+C to stop it.')
    // The service's own API and feed addresses are not offered as the app's.
    expect(output).not.toMatch(/\/api\b/)

    const exited = new Promise<number | null>((resolve) => script.once('exit', (code) => resolve(code)))
    script.kill('SIGINT')
    expect(await exited).toBe(130)
    await expect(fetch(address)).rejects.toThrow()
  })
})
