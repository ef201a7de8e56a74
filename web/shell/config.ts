// Build-time settings. Development defaults point at the demo service on loopback.
const DEFAULT_API_BASE_URL = 'http://127.0.0.1:8787/api'
const DEFAULT_SITE_URL = 'http://127.0.0.1:8787'

function trimTrailingSlashes(value: string): string {
  return value.replace(/\/+$/, '')
}

export const apiBaseUrl: string = trimTrailingSlashes(import.meta.env.VITE_API_BASE_URL || DEFAULT_API_BASE_URL)
export const siteUrl: string = trimTrailingSlashes(import.meta.env.VITE_SITE_URL || DEFAULT_SITE_URL)
export const healthUrl = `${apiBaseUrl}/health`

export const DEFAULT_APP_TIMEZONE = 'Asia/Kolkata'
export const REQUEST_TIMEOUT_MS = 30_000
