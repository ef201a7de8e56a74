import { spawn, spawnSync } from 'node:child_process'
import type { ChildProcess } from 'node:child_process'
import { existsSync } from 'node:fs'
import { resolve } from 'node:path'
import { serviceDir } from './paths'

export interface RunningService {
  /** e.g. http://127.0.0.1:40123/api */
  apiUrl: string
  origin: string
  stop(): Promise<void>
}

const READY = /Merova demo service listening on (http:\/\/127\.0\.0\.1:\d+\/api)/

function ensureInstalled(): void {
  if (existsSync(resolve(serviceDir, 'node_modules'))) return
  const result = spawnSync('npm', ['ci', '--no-audit', '--no-fund'], { cwd: serviceDir, stdio: 'inherit' })
  if (result.status !== 0) throw new Error('npm ci in service/ failed')
}

/** Starts the demo service with fault injection on, serving `staticDir`; resolves once it prints its address. */
export async function startService(port: number, staticDir: string, extraArgs: string[] = []): Promise<RunningService> {
  ensureInstalled()
  const child: ChildProcess = spawn(
    'npm',
    ['start', '--', '--port', String(port), '--https-port', '0', '--test-faults', '--static', staticDir, ...extraArgs],
    { cwd: serviceDir, stdio: ['ignore', 'pipe', 'pipe'], detached: true },
  )
  let output = ''
  const apiUrl = await new Promise<string>((resolvePromise, reject) => {
    const timer = setTimeout(() => reject(new Error(`demo service did not start:\n${output}`)), 120_000)
    const onData = (chunk: Buffer) => {
      output += chunk.toString()
      const match = READY.exec(output)
      if (match) {
        clearTimeout(timer)
        resolvePromise(match[1])
      }
    }
    child.stdout?.on('data', onData)
    child.stderr?.on('data', onData)
    child.once('exit', (code) => {
      clearTimeout(timer)
      reject(new Error(`demo service exited (${code}):\n${output}`))
    })
  })
  child.removeAllListeners('exit')
  return {
    apiUrl,
    origin: new URL(apiUrl).origin,
    stop: () =>
      new Promise<void>((resolvePromise) => {
        if (child.exitCode !== null || child.pid === undefined) return resolvePromise()
        child.once('exit', () => resolvePromise())
        // npm start runs the service as a child: end the whole process group we created.
        process.kill(-child.pid, 'SIGTERM')
      }),
  }
}
