import { z } from 'zod'

// Lenient on purpose: an odd member from the server must not stop anyone signing in.
const text = (fallback: string) => z.string().nullish().transform((v) => v ?? fallback).catch(fallback)
const nullableText = z.string().nullish().transform((v) => v ?? null).catch(null)
const idLike = z.union([z.number(), z.string()]).nullish().catch(null)

/** The signed-in user record as kept under `auth_user`; unknown members are kept. */
export const authUserSchema = z.looseObject({
  id: idLike,
  name: text(''),
  email: text(''),
  phone: nullableText,
  is_owner: z.boolean().nullish().transform((v) => v ?? false).catch(false),
  permissions: z.record(z.string(), z.unknown()).nullish().catch(null),
  tenant_id: idLike,
  roles: z.array(z.looseObject({ name: z.string() })).nullish().transform((v) => v ?? []).catch([]),
  back_date_limit: idLike,
  future_date_limit: idLike,
  login_from: nullableText,
  login_to: nullableText,
})

export type AuthUser = z.infer<typeof authUserSchema>

export function parseAuthUser(value: unknown): AuthUser {
  return authUserSchema.parse(value)
}

/** `/auth/me` members copied into the stored user when present. */
export const ME_USER_FIELDS = [
  'permissions',
  'business_name',
  'roles',
  'is_owner',
  'two_factor_enabled',
  'preferred_otp_channel',
  'login_from',
  'login_to',
] as const

/** true for an owner; otherwise any comma-separated name that maps to true. */
export function userHasPermission(user: AuthUser | null, names: string | readonly string[]): boolean {
  if (!user) return false
  if (user.is_owner) return true
  const permissions = user.permissions
  if (!permissions || typeof permissions !== 'object') return false
  const list = typeof names === 'string' ? names : names.join(',')
  return list
    .split(',')
    .map((n) => n.trim())
    .filter((n) => n !== '')
    .some((n) => permissions[n] === true)
}
