// Customer box suggestions: which known customers match, and the entries offered.
import type { PosCustomer } from './posTypes'

export type CustomerEntry =
  | { kind: 'customer'; customer: PosCustomer }
  | { kind: 'walkin-name'; name: string }
  | { kind: 'walkin'; text: string }
  | { kind: 'create'; text: string }

export const MAX_SUGGESTIONS = 8

export const isDigits = (text: string): boolean => /^\d+$/.test(text)

/** Known customers whose name or phone contains the text, once it has 3 characters (5 when all digits). */
export function matchCustomers(customers: readonly PosCustomer[], raw: string): PosCustomer[] {
  const text = raw.trim()
  const digits = isDigits(text)
  if (text.length < (digits ? 5 : 3)) return []
  const q = text.toLowerCase()
  const out: PosCustomer[] = []
  for (const c of customers) {
    if (c.name.toLowerCase().includes(q) || (c.phone ?? '').includes(text)) out.push(c)
    if (out.length === MAX_SUGGESTIONS) break
  }
  return out
}

export interface WalkinHistory {
  phone: string
  count: number
  names: string[]
}

export function historyHeading(count: number): string {
  return `Walk-in history · ${count} ${count === 1 ? 'invoice' : 'invoices'}`
}

export function customerEntries(customers: readonly PosCustomer[], raw: string, history: WalkinHistory | null, canCreate: boolean): CustomerEntry[] {
  const text = raw.trim()
  if (text === '') return []
  const entries: CustomerEntry[] = matchCustomers(customers, text).map((customer) => ({ kind: 'customer', customer }))
  if (history && history.phone === text && history.count > 0) {
    // An empty name is the one entry "No name saved".
    const names = history.names.length > 0 ? history.names : ['']
    for (const name of names) entries.push({ kind: 'walkin-name', name })
  }
  entries.push({ kind: 'walkin', text })
  if (canCreate && text.length >= 3) entries.push({ kind: 'create', text })
  return entries
}

/** A walk-in from digits keeps the text as the phone, otherwise as the name. */
export function walkinFrom(text: string): { name: string; phone: string } {
  const t = text.trim()
  return isDigits(t) ? { name: '', phone: t } : { name: t, phone: '' }
}
