import type { HostBridge } from '@shell/bridge'

export interface BridgeCall {
  cmd: string
  args: Record<string, unknown> | undefined
}

type Responder = (args: Record<string, unknown> | undefined) => unknown

/** Stands in for the host only where a unit test must force a host answer or failure. */
export function installFakeBridge(responders: Record<string, Responder> = {}): BridgeCall[] {
  const calls: BridgeCall[] = []
  const bridge: HostBridge = {
    invoke(cmd, args) {
      calls.push({ cmd, args })
      const responder = responders[cmd]
      if (!responder) return Promise.resolve(null)
      try {
        return Promise.resolve(responder(args))
      } catch (e) {
        return Promise.reject(e instanceof Error ? e.message : String(e))
      }
    },
    listen() {
      return () => {}
    },
  }
  window.__MEROVA__ = bridge
  return calls
}

export function removeBridge(): void {
  delete window.__MEROVA__
}
