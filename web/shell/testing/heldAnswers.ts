import { expect } from 'vitest'
import { sendJson, startLoopbackServer } from './loopbackServer'
import type { LoopbackServer, SeenRequest } from './loopbackServer'

export type Release = 'ok' | 'fail'

export interface HeldAnswers {
  server: LoopbackServer
  /** Waits until the request named `key` has arrived, then answers it: `ok`'s body, or a 500. */
  answer(key: number, how: Release): Promise<void>
  clear(): void
}

/** A loopback server that holds every answer until the test releases it, to play answers out of order. */
export async function startHeldAnswers(keyOf: (req: SeenRequest) => number, ok: (key: number) => unknown): Promise<HeldAnswers> {
  const held = new Map<number, (how: Release) => void>()
  const server = await startLoopbackServer(
    (req, res) =>
      new Promise<void>((done) => {
        const key = keyOf(req)
        held.set(key, (how) => {
          if (how === 'ok') sendJson(res, 200, ok(key))
          else sendJson(res, 500, { message: 'Server error.' })
          done()
        })
      }),
  )
  return {
    server,
    async answer(key, how) {
      await expect.poll(() => held.has(key)).toBe(true)
      held.get(key)!(how)
    },
    clear: () => held.clear(),
  }
}
