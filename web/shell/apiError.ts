import { isAxiosError } from 'axios'
import { isRecord } from './isRecord'

/** What every failed API call rejects with. */
export interface ApiError {
  message: string
  errors?: Record<string, string[]>
  status?: number
}

const API_ERROR = Symbol('ApiError')

export function makeApiError(message: string, status?: number, errors?: Record<string, string[]>): ApiError {
  const error: ApiError = { message }
  if (errors) error.errors = errors
  if (status !== undefined) error.status = status
  Object.defineProperty(error, API_ERROR, { value: true })
  return error
}

export function isApiError(value: unknown): value is ApiError {
  return typeof value === 'object' && value !== null && (value as Record<symbol, unknown>)[API_ERROR] === true
}

// The raw response body stays reachable for callers that read a `code` (sign-in), without widening the error.
const responseBodies = new WeakMap<ApiError, unknown>()

export function responseBodyOf(error: unknown): unknown {
  return typeof error === 'object' && error !== null ? responseBodies.get(error as ApiError) : undefined
}

export function normalizeError(error: unknown): ApiError {
  if (isApiError(error)) return error
  if (isAxiosError(error)) {
    const body: unknown = error.response?.data
    const bodyMessage = isRecord(body) && typeof body.message === 'string' && body.message ? body.message : ''
    const errors = isRecord(body) && isRecord(body.errors) ? (body.errors as Record<string, string[]>) : undefined
    const normalized = makeApiError(bodyMessage || error.message || 'An error occurred', error.response?.status, errors)
    if (body !== undefined) responseBodies.set(normalized, body)
    return normalized
  }
  if (error instanceof Error && error.message) return makeApiError(error.message)
  return makeApiError('An error occurred')
}

/** The `code` of an error body, given as text or as the first element of a list. */
export function errorCode(body: unknown): string | undefined {
  if (!isRecord(body)) return undefined
  const candidates = [body.code, isRecord(body.errors) ? body.errors.code : undefined]
  for (const candidate of candidates) {
    if (typeof candidate === 'string') return candidate
    if (Array.isArray(candidate) && typeof candidate[0] === 'string') return candidate[0]
  }
  return undefined
}
