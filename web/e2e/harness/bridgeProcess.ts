import { spawn } from 'node:child_process'
import type { ChildProcessWithoutNullStreams } from 'node:child_process'
import { chmodSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import { ReplyReader } from './lineReplies'
import type { BridgeReply } from './lineReplies'
import { bridgePath, keyringWrapper, tmpRoot } from './paths'

export type { BridgeReply }

export interface BridgeProcess {
  call(cmd: string, args?: Record<string, unknown>): Promise<BridgeReply>
  /** The page's path: arguments as JSON text, the reply line as text. */
  callText(cmd: string, argsJson: string): Promise<string>
  /** Every command the page sent, in order. */
  log: Array<{ cmd: string; args: Record<string, unknown> }>
  dataHome: string
  /** The process started (the keyring wrapper, whose descendant is merova-bridge). */
  pid: number
  close(): Promise<void>
}

/** `merova-bridge` in a private home, data folder and keyring session; `extraEnv` adds e.g. a private CUPS_SERVER. */
export function startBridge(extraEnv: NodeJS.ProcessEnv = {}): BridgeProcess {
  mkdirSync(tmpRoot, { recursive: true })
  const home = mkdtempSync(join(tmpRoot, 'bridge-home-'))
  const runtime = join(home, 'run')
  mkdirSync(runtime, { mode: 0o700 })
  chmodSync(runtime, 0o700)
  const dataHome = join(home, 'data')
  mkdirSync(dataHome)
  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_DATA_HOME: dataHome,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_RUNTIME_DIR: runtime,
    TMPDIR: home,
    ...extraEnv,
  }
  const child: ChildProcessWithoutNullStreams = spawn(keyringWrapper, [bridgePath], { env, stdio: 'pipe' })
  const replies = new ReplyReader(child.stdout, child.stdin)
  let stderr = ''
  child.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString()))
  const exited = new Promise<void>((resolve) =>
    child.once('exit', () => {
      replies.failAll(`merova-bridge exited: ${stderr.trim()}`)
      resolve()
    }),
  )
  const log: BridgeProcess['log'] = []
  return {
    log,
    dataHome,
    pid: child.pid ?? -1,
    call(cmd, args = {}) {
      log.push({ cmd, args })
      return replies.call(cmd, args)
    },
    callText(cmd, argsJson) {
      log.push({ cmd, args: JSON.parse(argsJson) as Record<string, unknown> })
      return replies.callText(cmd, argsJson)
    },
    async close() {
      child.stdin.end()
      await exited
      rmSync(home, { recursive: true, force: true })
    },
  }
}
