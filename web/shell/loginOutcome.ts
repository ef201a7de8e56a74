import { errorCode } from './apiError'
import type { ApiError } from './apiError'
import { isRecord } from './isRecord'

// Mapping of the sign-in answer and of sign-in failures to what the page shows.
export interface TenantMatch {
  id: number | string
  name: string
}

export interface OtpChallenge {
  token: string
  channel: string
  expiresIn: number
}

export type LoginOutcome =
  | { kind: 'signed-in' }
  | { kind: 'choose-tenant'; matches: TenantMatch[]; selectToken: string | null }
  | { kind: 'otp'; challenge: OtpChallenge }
  | { kind: 'too-many-sessions'; message: string }
  | { kind: 'error'; message: string }

export const LOGIN_MESSAGES = {
  noTenant: 'Invalid credentials. Please check your details and try again.',
  invalidResponse: 'Invalid login response. Please try again.',
  network: 'Unable to connect. Please check your internet connection and try again.',
  server: 'Server error. Please try again later.',
  unauthorized: 'Login failed. Please check your credentials.',
} as const

export interface LoginSession {
  token: string
  refreshToken: string | null | undefined
  user: Record<string, unknown>
}

/** The answer's payload: under `data` when the body is enveloped. */
function payloadOf(body: unknown): Record<string, unknown> {
  if (!isRecord(body)) return {}
  return isRecord(body.data) ? body.data : body
}

function toMatch(entry: Record<string, unknown>): TenantMatch[] {
  const id = entry.tenant_id ?? entry.id
  if (typeof id !== 'number' && typeof id !== 'string') return []
  const name = entry.business_name ?? entry.name
  return [{ id, name: typeof name === 'string' && name ? name : String(id) }]
}

export type LoginAnswer =
  | { kind: 'session'; session: LoginSession }
  | Extract<LoginOutcome, { kind: 'choose-tenant' | 'otp' | 'error' | 'too-many-sessions' }>

export function readLoginAnswer(body: unknown): LoginAnswer {
  const answer = payloadOf(body)
  if (errorCode(answer) === 'max_sessions_reached') {
    return { kind: 'too-many-sessions', message: typeof answer.message === 'string' ? answer.message : '' }
  }
  if (answer.requires_tenant) {
    const matches = Array.isArray(answer.matches) ? answer.matches.filter(isRecord).flatMap(toMatch) : []
    const selectToken = typeof answer.tenant_select_token === 'string' ? answer.tenant_select_token : null
    return { kind: 'choose-tenant', matches, selectToken }
  }
  if (answer.requires_otp && typeof answer.otp_session_token === 'string') {
    return {
      kind: 'otp',
      challenge: {
        token: answer.otp_session_token,
        channel: typeof answer.channel === 'string' && answer.channel ? answer.channel : 'email',
        expiresIn: typeof answer.expires_in === 'number' ? answer.expires_in : 300,
      },
    }
  }
  const token =
    typeof answer.token === 'string' && answer.token
      ? answer.token
      : typeof answer.access_token === 'string' && answer.access_token
        ? answer.access_token
        : null
  if (!token || !isRecord(answer.user)) return { kind: 'error', message: LOGIN_MESSAGES.invalidResponse }
  const user = answer.user
  if (user.tenant_id === null || user.tenant_id === undefined || user.tenant_id === '') {
    return { kind: 'error', message: LOGIN_MESSAGES.noTenant }
  }
  const refreshToken = answer.refresh_token === undefined ? undefined : (answer.refresh_token as string | null)
  return { kind: 'session', session: { token, refreshToken, user } }
}

export function loginFailure(error: ApiError, body: unknown): LoginOutcome {
  if (errorCode(body) === 'max_sessions_reached') return { kind: 'too-many-sessions', message: error.message }
  if (error.status === undefined) return { kind: 'error', message: LOGIN_MESSAGES.network }
  if (error.status === 0) return { kind: 'error', message: error.message }
  if (error.status === 500) return { kind: 'error', message: LOGIN_MESSAGES.server }
  if (error.status === 401) return { kind: 'error', message: LOGIN_MESSAGES.unauthorized }
  const firstFieldError = error.errors ? Object.values(error.errors).flat().find((m) => typeof m === 'string') : undefined
  const bodyMessage = isRecord(body) && typeof body.message === 'string' ? body.message : ''
  return { kind: 'error', message: bodyMessage || firstFieldError || LOGIN_MESSAGES.unauthorized }
}

export function deviceName(userAgent: string): string {
  return userAgent.includes('Mobile') ? 'Mobile Browser' : 'Web Browser'
}
