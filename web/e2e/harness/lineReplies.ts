import { createInterface } from 'node:readline'
import type { Readable, Writable } from 'node:stream'

export type BridgeReply = { ok: unknown } | { err: string }

/** The reply as JSON text, `{"ok":…}` or `{"err":"…"}`, the form the host's page script parses. */
export function replyText(reply: BridgeReply): string {
  return JSON.stringify('err' in reply ? { err: reply.err } : { ok: reply.ok ?? null })
}

function replyOf(message: { ok?: unknown; err?: unknown }): BridgeReply {
  return typeof message.err === 'string' ? { err: message.err } : { ok: message.ok ?? null }
}

/** Pairs merova-bridge's reply lines with the calls waiting for them, by id; lines that are not replies are ignored. */
export class ReplyReader {
  private readonly pending = new Map<number, (reply: BridgeReply, line: string) => void>()
  private nextId = 1

  constructor(
    stdout: Readable,
    private readonly stdin: Writable,
  ) {
    createInterface({ input: stdout }).on('line', (line) => {
      let message: { id?: number; ok?: unknown; err?: string }
      try {
        message = JSON.parse(line) as typeof message
      } catch {
        return
      }
      const settle = typeof message.id === 'number' ? this.pending.get(message.id) : undefined
      if (!settle) return
      this.pending.delete(message.id as number)
      settle(replyOf(message), line)
    })
  }

  call(cmd: string, args: Record<string, unknown>): Promise<BridgeReply> {
    return this.send(cmd, JSON.stringify(args), (reply) => reply)
  }

  /**
   * The call with its arguments already JSON text, answered with the reply line itself: the page's bridge
   * stand-in passes text both ways, as the desktop host does, so large records cost a parse, not a
   * value-by-value copy through the browser protocol.
   */
  callText(cmd: string, argsJson: string): Promise<string> {
    return this.send(cmd, argsJson, (_reply, line) => line)
  }

  private send<T>(cmd: string, argsJson: string, answer: (reply: BridgeReply, line: string) => T): Promise<T> {
    const id = this.nextId++
    return new Promise((resolve) => {
      this.pending.set(id, (reply, line) => resolve(answer(reply, line)))
      this.stdin.write(`{"id":${id},"cmd":${JSON.stringify(cmd)},"args":${argsJson}}\n`)
    })
  }

  /** Answers every call still waiting with `reason`, as when the process has exited. */
  failAll(reason: string): void {
    const reply = { err: reason }
    for (const settle of this.pending.values()) settle(reply, replyText(reply))
    this.pending.clear()
  }
}
