import { storedTenantText } from './tenant'

// The one place concurrent reads are shared: callers asking for the same thing of the same tenant
// while a request is out get that request's answer instead of sending another.
const pending = new Map<string, Promise<unknown>>()

export function shareInFlight<T>(key: string, start: () => Promise<T>): Promise<T> {
  const full = `${storedTenantText()}\n${key}`
  const running = pending.get(full)
  if (running) return running as Promise<T>
  const request = start().finally(() => {
    if (pending.get(full) === request) pending.delete(full)
  })
  pending.set(full, request)
  return request
}
