// The desktop host injects `window.__MEROVA__` before the page's own scripts run.
export interface HostBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>
  listen?(event: string, handler: (payload: unknown) => void): () => void
}

declare global {
  interface Window {
    __MEROVA__?: HostBridge
  }
}

export const BRIDGE_UNAVAILABLE_MESSAGE = 'Native bridge unavailable (not running in the desktop app).'

function bridge(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__MEROVA__
}

export function isDesktopHost(): boolean {
  return typeof bridge()?.invoke === 'function'
}

export function invokeCommand<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const host = bridge()
  if (!host || typeof host.invoke !== 'function') {
    return Promise.reject(new Error(BRIDGE_UNAVAILABLE_MESSAGE))
  }
  return host.invoke(cmd, args) as Promise<T>
}

export function listenHostEvent(event: string, handler: (payload: unknown) => void): () => void {
  const host = bridge()
  if (!host || typeof host.listen !== 'function') return () => {}
  return host.listen(event, handler)
}

/** The host rejects with the error text itself; anything else is turned into text. */
export function bridgeErrorText(error: unknown): string {
  if (typeof error === 'string') return error
  if (error instanceof Error) return error.message
  return String(error)
}
