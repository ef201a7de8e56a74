import axios, { AxiosHeaders, isAxiosError, isCancel } from 'axios'
import type { AxiosError, AxiosResponse, InternalAxiosRequestConfig } from 'axios'
import { REQUEST_TIMEOUT_MS, apiBaseUrl } from './config'
import { OFFLINE_WRITE_MESSAGE, useConnectionStore, writeBlocked } from './connection'
import { errorCode, isApiError, makeApiError, normalizeError } from './apiError'
import type { ApiError } from './apiError'
import { goToLogin } from './navigation'
import { storeTokens, storedAccessToken, storedRefreshToken, removeStoredSession } from './tokens'
import { storedTenantText } from './tenant'
import { showToast } from './toasts'

export const apiClient = axios.create({
  baseURL: `${apiBaseUrl}/`,
  headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
  withCredentials: false,
  timeout: REQUEST_TIMEOUT_MS,
})

interface RetriableConfig extends InternalAxiosRequestConfig {
  _retried?: boolean
}

export function setDefaultAuthorization(token: string | null): void {
  if (token) apiClient.defaults.headers.common.Authorization = `Bearer ${token}`
  else delete apiClient.defaults.headers.common.Authorization
}

function csrfToken(): string | null {
  if (typeof document === 'undefined') return null
  return document.querySelector('meta[name="csrf-token"]')?.getAttribute('content') ?? null
}

/** One interceptor so the order of the steps is the order written here. */
export function decorateRequest(config: InternalAxiosRequestConfig): InternalAxiosRequestConfig {
  if (writeBlocked(config.method)) throw makeApiError(OFFLINE_WRITE_MESSAGE, 0)
  const headers = AxiosHeaders.from(config.headers)
  const token = storedAccessToken()
  if (token) headers.set('Authorization', `Bearer ${token}`)
  const tenant = storedTenantText()
  if (tenant !== '') headers.set('X-Tenant-ID', tenant)
  const csrf = csrfToken()
  if (csrf !== null) headers.set('X-CSRF-TOKEN', csrf)
  if (typeof FormData !== 'undefined' && config.data instanceof FormData) headers.delete('Content-Type')
  config.headers = headers
  return config
}

const RESTRICTED_CODES = new Set(['login_hours_restricted', 'login_day_restricted', 'account_suspended'])
const GATEWAY_STATUSES = new Set([502, 503, 504])
const RETRY_SAFE_METHODS = new Set(['get', 'head', 'options'])

export function isRetrySafe(config: InternalAxiosRequestConfig): boolean {
  if (RETRY_SAFE_METHODS.has((config.method ?? 'get').toLowerCase())) return true
  const headers = AxiosHeaders.from(config.headers)
  return headers.has('Idempotency-Key') || headers.has('idempotency-key')
}

interface ParkedRequest {
  release(token: string): void
  fail(cause: ApiError): void
}

let refreshing = false
let parked: ParkedRequest[] = []

function endSessionAndGoToLogin(): void {
  removeStoredSession()
  setDefaultAuthorization(null)
  goToLogin()
}

function resend(config: RetriableConfig, token: string, ownError: ApiError): Promise<AxiosResponse> {
  const headers = AxiosHeaders.from(config.headers)
  headers.set('Authorization', `Bearer ${token}`)
  config.headers = headers
  return isRetrySafe(config) ? apiClient.request(config) : Promise.reject(ownError)
}

async function refreshTokens(): Promise<string> {
  const refreshToken = storedRefreshToken()
  if (!refreshToken) throw new Error('No refresh token')
  const response = await apiClient.post('/auth/refresh', { refresh_token: refreshToken })
  const data: unknown = (response.data as { data?: unknown } | null)?.data
  if (typeof data !== 'object' || data === null) throw new Error('Invalid refresh response')
  const answer = data as Record<string, unknown>
  const token = typeof answer.token === 'string' && answer.token ? answer.token : null
  if (!token) throw new Error('Invalid refresh response')
  const refresh = answer.refresh_token === undefined ? undefined : (answer.refresh_token as string | null)
  storeTokens(token, refresh, answer.user ?? undefined)
  setDefaultAuthorization(token)
  return token
}

// The sign-in and refresh calls themselves; a path that merely contains "/login"
// (admin/login-history) is an ordinary request and gets a refresh like any other.
function isSignInCall(url: string | undefined): boolean {
  const path = `/${(url ?? '').replace(/^\/+/, '')}`.split('?')[0].replace(/\/+$/, '')
  return path.endsWith('/auth/refresh') || path === '/login'
}

async function handleUnauthorized(error: AxiosError, normalized: ApiError): Promise<AxiosResponse> {
  const config = error.config as RetriableConfig
  const code = errorCode(error.response?.data)
  if (code && RESTRICTED_CODES.has(code)) {
    showToast({ severity: 'error', summary: 'Access Restricted', detail: normalized.message, life: 8000 })
    removeStoredSession()
    setDefaultAuthorization(null)
    setTimeout(() => goToLogin(), 2000)
    throw normalized
  }
  if (isSignInCall(config.url)) {
    endSessionAndGoToLogin()
    throw normalized
  }
  config._retried = true
  if (refreshing) {
    return new Promise<AxiosResponse>((resolve, reject) => {
      parked.push({
        release: (token) => resend(config, token, normalized).then(resolve, reject),
        fail: (cause) => reject(cause),
      })
    })
  }
  if (!storedRefreshToken()) {
    endSessionAndGoToLogin()
    throw normalized
  }
  refreshing = true
  let token: string
  try {
    token = await refreshTokens()
  } catch {
    const waiting = parked
    parked = []
    refreshing = false
    // Parked requests fail with the error of the request that started the refresh.
    for (const request of waiting) request.fail(normalized)
    endSessionAndGoToLogin()
    throw normalized
  }
  const waiting = parked
  parked = []
  refreshing = false
  for (const request of waiting) request.release(token)
  return resend(config, token, normalized)
}

async function handleResponseError(error: unknown): Promise<AxiosResponse> {
  if (isApiError(error)) throw error
  const normalized = normalizeError(error)
  if (isCancel(error) || !isAxiosError(error)) throw normalized
  const status = error.response?.status
  if (status === undefined || GATEWAY_STATUSES.has(status)) {
    if (error.code !== 'ERR_CANCELED') useConnectionStore().markUnreachable(status)
    throw normalized
  }
  if (status === 409) {
    useConnectionStore().markStale()
    throw normalized
  }
  if (status === 401 && !(error.config as RetriableConfig | undefined)?._retried) {
    return handleUnauthorized(error, normalized)
  }
  throw normalized
}

apiClient.interceptors.request.use(decorateRequest)
apiClient.interceptors.response.use(undefined, handleResponseError)

/** For tests: forget any refresh in progress. */
export function resetRefreshState(): void {
  refreshing = false
  parked = []
}
