import { spawn } from 'node:child_process'
import type { ChildProcessWithoutNullStreams } from 'node:child_process'
import type { HostBridge } from '@shell/bridge'
import { ReplyReader } from '@e2e/harness/lineReplies'

/**
 * `merova-bridge` as the page's host bridge, in a fixed private home so that it can be killed
 * and started again on the same files. The keyring session is the caller's (run inside
 * e2e/harness/with-keyring.sh).
 */
export class RestartableBridge {
  private child: ChildProcessWithoutNullStreams | null = null
  private replies: ReplyReader | null = null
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
    const replies = new ReplyReader(child.stdout, child.stdin)
    this.replies = replies
    this.exited = new Promise((resolve) =>
      child.once('exit', () => {
        if (this.child === child) {
          this.child = null
          this.replies = null
        }
        replies.failAll(`merova-bridge exited ${stderr.trim()}`.trim())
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
      const replies = this.replies
      if (!replies) return Promise.reject('merova-bridge is not running')
      this.calls += 1
      return replies.call(cmd, args).then((reply) => ('err' in reply ? Promise.reject(reply.err) : reply.ok))
    },
    listen: () => () => {},
  }
}
