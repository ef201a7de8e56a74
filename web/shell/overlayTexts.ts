import type { ConnectionStatus } from './connection'

export interface OverlayText {
  icon: 'refresh' | 'wrench' | 'cloud-off'
  title: string
  body: string
  button: string
}

export const OVERLAY_TEXTS: Record<Exclude<ConnectionStatus, 'up'>, OverlayText> = {
  stale: {
    icon: 'refresh',
    title: 'App needs to reload',
    body: 'A duplicate request was detected — the page will reload automatically.',
    button: 'Reload now',
  },
  maintenance: {
    icon: 'wrench',
    title: "We'll be right back",
    body: "We're rolling out an update to keep things running smoothly. This page will refresh on its own as soon as we're done.",
    button: 'Try now',
  },
  offline: {
    icon: 'cloud-off',
    title: "You're offline",
    body: 'No internet connection. The page will reload automatically when you reconnect.',
    button: 'Try now',
  },
  outage: {
    icon: 'cloud-off',
    title: 'Connection lost',
    body: "We can't reach the server right now. We'll reconnect automatically the moment it's back — no need to refresh.",
    button: 'Try now',
  },
}

export function overlayStatusLine(status: Exclude<ConnectionStatus, 'up'>, checking: boolean, seconds: number): string {
  if (status === 'stale') return `Reloading in ${seconds}s…`
  if (status === 'offline') return 'Waiting for connection…'
  return checking ? 'Checking…' : 'Reconnecting automatically'
}
