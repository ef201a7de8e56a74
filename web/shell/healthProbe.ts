import { healthUrl } from './config'
import { useConnectionStore } from './connection'

const GATEWAY_STATUSES = new Set([502, 503, 504])

/** Direct GET of the health address, outside the API client. Resolves to true when the server is up. */
export async function healthProbe(url: string = healthUrl): Promise<boolean> {
  const connection = useConnectionStore()
  let status: number
  try {
    const response = await fetch(url, { cache: 'no-store', credentials: 'omit' })
    status = response.status
    // Only the status counts: the body is let go at once, so that no probe keeps a connection busy.
    void response.body?.cancel().catch(() => undefined)
  } catch {
    connection.markDown('outage')
    return false
  }
  if (GATEWAY_STATUSES.has(status)) {
    connection.markUnreachable(status)
    return false
  }
  connection.markUp()
  return true
}
