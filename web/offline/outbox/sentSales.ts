import { POS_OUTBOX_SENT_KEY } from '@shell/storageKeys'

// Which queued sales were ever sent: an upload whose answer was lost may have been booked, so
// such a sale is not deleted before the server was asked. Written before each upload starts,
// so a crash during the upload still leaves the mark.

function read(): string[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(POS_OUTBOX_SENT_KEY) ?? '[]')
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === 'string') : []
  } catch {
    return []
  }
}

function write(ids: string[]): void {
  try {
    if (ids.length === 0) localStorage.removeItem(POS_OUTBOX_SENT_KEY)
    else localStorage.setItem(POS_OUTBOX_SENT_KEY, JSON.stringify(ids))
  } catch (error) {
    console.warn('Could not record which sales were sent:', error)
  }
}

export function markSent(localId: string): void {
  const ids = read()
  if (!ids.includes(localId)) write([...ids, localId])
}

export function wasSent(localId: string): boolean {
  return read().includes(localId)
}

/** Once a sale is synced or deleted its mark is no longer needed. */
export function forgetSent(localId: string): void {
  const ids = read()
  if (ids.includes(localId)) write(ids.filter((id) => id !== localId))
}
