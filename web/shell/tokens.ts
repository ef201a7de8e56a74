import { AUTH_TOKEN_KEY, AUTH_USER_KEY, REFRESH_TOKEN_KEY } from './storageKeys'

// Storage of the session tokens; the session store listens so its state follows a refresh.
type Listener = () => void
const listeners = new Set<Listener>()

export function onStoredSessionChanged(listener: Listener): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

function notify(): void {
  for (const listener of listeners) listener()
}

export function storedAccessToken(): string | null {
  return localStorage.getItem(AUTH_TOKEN_KEY) || null
}

export function storedRefreshToken(): string | null {
  return localStorage.getItem(REFRESH_TOKEN_KEY) || null
}

/** A null refresh token is stored as empty text; undefined leaves the stored one as it is. */
export function storeTokens(access: string, refresh: string | null | undefined, user?: unknown): void {
  localStorage.setItem(AUTH_TOKEN_KEY, access)
  if (refresh !== undefined) localStorage.setItem(REFRESH_TOKEN_KEY, refresh ?? '')
  if (user !== undefined) localStorage.setItem(AUTH_USER_KEY, JSON.stringify(user))
  notify()
}

export function removeStoredSession(): void {
  localStorage.removeItem(AUTH_TOKEN_KEY)
  localStorage.removeItem(REFRESH_TOKEN_KEY)
  localStorage.removeItem(AUTH_USER_KEY)
  notify()
}
