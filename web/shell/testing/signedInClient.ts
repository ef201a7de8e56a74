import { apiClient, resetRefreshState } from '../apiClient'
import { AUTH_TOKEN_KEY, AUTH_USER_KEY, REFRESH_TOKEN_KEY } from '../storageKeys'

/** Fresh web storage signed in as user 1 of `tenant`, and the REST client talking to `server` over loopback. */
export function signInAgainst(server: { url: string }, tenant: number, options: { refreshToken?: string } = {}): void {
  localStorage.clear()
  localStorage.setItem(AUTH_TOKEN_KEY, 'access-1')
  if (options.refreshToken) localStorage.setItem(REFRESH_TOKEN_KEY, options.refreshToken)
  localStorage.setItem(AUTH_USER_KEY, JSON.stringify({ id: 1, tenant_id: tenant }))
  resetRefreshState()
  apiClient.defaults.baseURL = `${server.url}/api/`
  apiClient.defaults.adapter = 'http'
}
