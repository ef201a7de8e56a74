import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { apiClient, setDefaultAuthorization } from './apiClient'
import { normalizeError, responseBodyOf } from './apiError'
import { ME_USER_FIELDS, parseAuthUser, userHasPermission } from './authUser'
import type { AuthUser } from './authUser'
import { deviceName, loginFailure, readLoginAnswer } from './loginOutcome'
import type { LoginOutcome, LoginSession } from './loginOutcome'
import { runSessionResetHooks } from './extensionPoints'
import { APP_TIMEZONE_KEY, AUTH_TOKEN_KEY, AUTH_USER_KEY, REFRESH_TOKEN_KEY } from './storageKeys'
import { parseTenantId } from './tenant'
import { onStoredSessionChanged, removeStoredSession, storeTokens } from './tokens'

export const useSessionStore = defineStore('session', () => {
  const user = ref<AuthUser | null>(null)
  const token = ref<string | null>(null)
  const refreshToken = ref<string | null>(null)

  const isAuthenticated = computed(() => token.value !== null && user.value !== null)
  const tenantId = computed(() => parseTenantId(user.value?.tenant_id))

  function readStorage(): void {
    const storedToken = localStorage.getItem(AUTH_TOKEN_KEY)
    const storedUser = localStorage.getItem(AUTH_USER_KEY)
    if (!storedToken || !storedUser) {
      user.value = null
      token.value = null
      refreshToken.value = null
      return
    }
    user.value = parseAuthUser(JSON.parse(storedUser))
    token.value = storedToken
    refreshToken.value = localStorage.getItem(REFRESH_TOKEN_KEY) || null
  }

  // A token refresh inside the API client rewrites storage; follow it.
  onStoredSessionChanged(() => {
    try {
      readStorage()
    } catch {
      user.value = null
      token.value = null
    }
  })

  function initializeAuth(): void {
    try {
      readStorage()
      setDefaultAuthorization(token.value)
    } catch {
      clearAuth()
    }
  }

  function setSession(session: LoginSession): void {
    const previousTenant = user.value?.tenant_id
    const nextUser = parseAuthUser(session.user)
    // Another tenant's data must not outlive the switch.
    if (String(previousTenant ?? '') !== String(nextUser.tenant_id ?? '')) runSessionResetHooks()
    user.value = nextUser
    token.value = session.token
    if (session.refreshToken !== undefined) refreshToken.value = session.refreshToken || null
    storeTokens(session.token, session.refreshToken, nextUser)
    setDefaultAuthorization(session.token)
  }

  function clearAuth(): void {
    user.value = null
    token.value = null
    refreshToken.value = null
    removeStoredSession()
    setDefaultAuthorization(null)
    runSessionResetHooks()
  }

  async function logout(): Promise<void> {
    try {
      await apiClient.post('/auth/logout')
    } catch (e) {
      console.error('Logout failed', e)
    }
    clearAuth()
  }

  async function loadPermissions(): Promise<void> {
    if (!token.value || tenantId.value === null) return
    try {
      const response = await apiClient.get('/auth/me')
      const body = response.data as Record<string, unknown> | null
      const answer = (body && typeof body.data === 'object' && body.data !== null ? body.data : body) as Record<
        string,
        unknown
      > | null
      if (!answer || !user.value) return
      if (typeof answer.app_timezone === 'string' && answer.app_timezone) {
        localStorage.setItem(APP_TIMEZONE_KEY, answer.app_timezone)
      }
      const me = answer.user
      if (typeof me !== 'object' || me === null) return
      const merged: Record<string, unknown> = { ...user.value }
      for (const field of ME_USER_FIELDS) {
        if (field in me) merged[field] = (me as Record<string, unknown>)[field]
      }
      const next = parseAuthUser(merged)
      user.value = next
      localStorage.setItem(AUTH_USER_KEY, JSON.stringify(next))
    } catch {
      // Permissions stay as they were stored.
    }
  }

  function hasPermission(names: string | readonly string[]): boolean {
    return userHasPermission(user.value, names)
  }

  async function login(fields: Record<string, unknown>): Promise<LoginOutcome> {
    const device = deviceName(typeof navigator === 'undefined' ? '' : navigator.userAgent)
    let body: unknown
    try {
      const response = await apiClient.post('/login', { ...fields, device_name: device })
      body = response.data
    } catch (e) {
      return loginFailure(normalizeError(e), responseBodyOf(e))
    }
    return openSession(body)
  }

  function openSession(body: unknown): LoginOutcome {
    const answer = readLoginAnswer(body)
    if (answer.kind !== 'session') return answer
    try {
      setSession(answer.session)
    } catch {
      return { kind: 'error', message: 'Invalid login response. Please try again.' }
    }
    return { kind: 'signed-in' }
  }

  /** A sign-in step after `login` (business choice, one-time code); success opens the session. */
  async function signInStep(path: string, fields: Record<string, unknown>): Promise<LoginOutcome> {
    let body: unknown
    try {
      const response = await apiClient.post(path, fields)
      body = response.data
    } catch (e) {
      return loginFailure(normalizeError(e), responseBodyOf(e))
    }
    return openSession(body)
  }

  function verifyOtp(challengeToken: string, code: string): Promise<LoginOutcome> {
    return signInStep('/auth/verify-otp', { otp_session_token: challengeToken, otp: code })
  }

  /** The chosen business, by the server's selection token or else by the credentials again. */
  function selectTenant(
    tenantId: number | string,
    selectToken: string | null,
    credentials: Record<string, unknown>,
  ): Promise<LoginOutcome> {
    const device = deviceName(typeof navigator === 'undefined' ? '' : navigator.userAgent)
    const fields = selectToken ? { tenant_select_token: selectToken } : { ...credentials }
    return signInStep('/auth/tenant-select', { ...fields, tenant_id: tenantId, device_name: device })
  }

  return {
    verifyOtp,
    selectTenant,
    user,
    token,
    refreshToken,
    isAuthenticated,
    tenantId,
    initializeAuth,
    setSession,
    clearAuth,
    logout,
    loadPermissions,
    hasPermission,
    login,
  }
})
