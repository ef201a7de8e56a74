import { spawn } from 'node:child_process'
import type { ChildProcessWithoutNullStreams } from 'node:child_process'
import { createInterface } from 'node:readline'
import type { HostBridge } from '@shell/bridge'

/**
 * `merova-bridge` as the page's host bridge, in a fixed private home so that it can be killed
 * and started again on the same files. The keyring session is the caller's (run inside
 * e2e/harness/with-keyring.sh).
 */
export class RestartableBridge {
  private child: ChildProcessWithoutNullStreams | null = null
  private pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: string) => void }>()
  private nextId = 1
  private exited: Promise<void> = Promise.resolve()
  calls = 0

  constructor(
    private readonly binary: string,
    private readonly env: NodeJS.ProcessEnv,
  ) {}

  start(): void {
    const child = spawn(this.binary, [], { env: this.env, stdio: 'pipe' })
    this.child = child
    child.stdin.on('error', () => {})
    let stderr = ''
    child.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString()))
    createInterface({ input: child.stdout }).on('line', (line) => {
      let message: { id?: number; ok?: unknown; err?: string }
      try {
        message = JSON.parse(line) as typeof message
      } catch {
        return
      }
      const waiter = typeof message.id === 'number' ? this.pending.get(message.id) : undefined
      if (!waiter) return
      this.pending.delete(message.id as number)
      if (typeof message.err === 'string') waiter.reject(message.err)
      else waiter.resolve(message.ok ?? null)
    })
    this.exited = new Promise((resolve) =>
      child.once('exit', () => {
        if (this.child === child) this.child = null
        for (const waiter of this.pending.values()) waiter.reject(`merova-bridge exited ${stderr.trim()}`.trim())
        this.pending.clear()
        resolve()
      }),
    )
  }

  /** SIGKILL, as a crash would end it; resolves once the process is gone. */
  async kill(): Promise<void> {
    this.child?.kill('SIGKILL')
    await this.exited
  }

  async close(): Promise<void> {
    this.child?.stdin.end()
    await this.exited
  }

  readonly host: HostBridge = {
    invoke: (cmd, args = {}) => {
      const child = this.child
      if (!child) return Promise.reject('merova-bridge is not running')
      this.calls += 1
      const id = this.nextId++
      return new Promise((resolve, reject) => {
        this.pending.set(id, { resolve, reject })
        child.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`)
      })
    },
    listen: () => () => {},
  }
}
