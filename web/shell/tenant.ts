import { AUTH_USER_KEY } from './storageKeys'

/** A number, or numeric text, as a tenant id; anything else means no tenant. */
export function parseTenantId(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value)
    return Number.isFinite(n) ? n : null
  }
  return null
}

export function readStoredUser(): Record<string, unknown> | null {
  const raw = localStorage.getItem(AUTH_USER_KEY)
  if (!raw) return null
  try {
    const parsed: unknown = JSON.parse(raw)
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : null
  } catch {
    return null
  }
}

/** Tenant id of the stored signed-in user, or null when there is none. */
export function storedTenantId(): number | null {
  return parseTenantId(readStoredUser()?.tenant_id)
}

/** The stored user's `tenant_id` as text ("" when absent), as sent in X-Tenant-ID. */
export function storedTenantText(): string {
  const value = readStoredUser()?.tenant_id
  return value === null || value === undefined ? '' : String(value)
}
