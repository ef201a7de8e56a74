import { requestEndpoint } from '@api/moduleClients'
import { errorCode, responseBodyOf } from '@shell/apiError'
import { readLoginAnswer } from '@shell/loginOutcome'
import type { LoginSession } from '@shell/loginOutcome'

export const SSO_MESSAGES = {
  exchangeFailed: 'SSO token exchange failed.',
  fallback: 'SSO authentication failed.',
} as const

export type SsoOutcome =
  | { kind: 'session'; session: LoginSession }
  | { kind: 'too-many-sessions' }
  | { kind: 'failed'; message: string }

function serverMessage(body: unknown): string {
  if (typeof body !== 'object' || body === null) return ''
  const message = (body as Record<string, unknown>).message
  return typeof message === 'string' ? message : ''
}

/** Trades a single sign-on token from the marketing site for a session. */
export async function exchangeSsoToken(ssoToken: string, revokeOthers: boolean): Promise<SsoOutcome> {
  let body: unknown
  try {
    const response = await requestEndpoint('POST marketing/sso/exchange-token', {
      data: { sso_token: ssoToken, device_type: 'web', revoke_others: revokeOthers },
    })
    body = response.data
  } catch (e) {
    const errorBody = responseBodyOf(e)
    if (errorCode(errorBody) === 'max_sessions_reached') return { kind: 'too-many-sessions' }
    return { kind: 'failed', message: serverMessage(errorBody) || SSO_MESSAGES.fallback }
  }
  const answer = readLoginAnswer(body)
  if (answer.kind === 'session') return answer
  if (answer.kind === 'too-many-sessions') return { kind: 'too-many-sessions' }
  return { kind: 'failed', message: SSO_MESSAGES.exchangeFailed }
}
