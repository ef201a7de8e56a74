import { formatClock, zonedParts } from './format'

/** Minutes from now (in the app time zone) until `loginTo` ("HH:MM…"); null when unreadable. */
export function minutesUntil(loginTo: string, now: Date, zone: string): number | null {
  const match = /^(\d{1,2}):(\d{2})/.exec(loginTo.slice(0, 5))
  if (!match) return null
  const end = Number(match[1]) * 60 + Number(match[2])
  const p = zonedParts(now, zone)
  return end - (p.hour * 60 + p.minute)
}

export function sessionEndBanner(loginTo: string, minutes: number): string {
  const [h, m] = loginTo.slice(0, 5).split(':').map(Number)
  const unit = minutes === 1 ? 'minute' : 'minutes'
  return `Your session ends at ${formatClock(h, m)} — ${minutes} ${unit} remaining. Save your work.`
}

export type SessionHoursVerdict = { kind: 'none' } | { kind: 'banner'; text: string } | { kind: 'expired' }

export function sessionHoursVerdict(
  user: { is_owner?: boolean; login_to?: string | null } | null,
  now: Date,
  zone: string,
): SessionHoursVerdict {
  if (!user || user.is_owner || !user.login_to) return { kind: 'none' }
  const minutes = minutesUntil(user.login_to, now, zone)
  if (minutes === null) return { kind: 'none' }
  if (minutes <= 0) return { kind: 'expired' }
  if (minutes <= 10) return { kind: 'banner', text: sessionEndBanner(user.login_to, minutes) }
  return { kind: 'none' }
}
