import { createInterface } from 'node:readline'
import type { Readable, Writable } from 'node:stream'

export type BridgeReply = { ok: unknown } | { err: string }

/** Pairs merova-bridge's reply lines with the calls waiting for them, by id; lines that are not replies are ignored. */
export class ReplyReader {
  private readonly pending = new Map<number, (reply: BridgeReply) => void>()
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
      settle(typeof message.err === 'string' ? { err: message.err } : { ok: message.ok ?? null })
    })
  }

  call(cmd: string, args: Record<string, unknown>): Promise<BridgeReply> {
    const id = this.nextId++
    return new Promise((resolve) => {
      this.pending.set(id, resolve)
      this.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`)
    })
  }

  /** Answers every call still waiting with `reason`, as when the process has exited. */
  failAll(reason: string): void {
    for (const settle of this.pending.values()) settle({ err: reason })
    this.pending.clear()
  }
}
