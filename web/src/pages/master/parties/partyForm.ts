// The party form as plain data: defaults, the record it edits, the checks before saving, the body sent.
import type { Row } from '@api/resourceClient'
import { panError, parseGstin } from './gstin'
import { stateByCode } from './gstStates'

export type PartyType = 'customer' | 'supplier' | 'both'
export type DrCr = 'Dr' | 'Cr'

export interface PartyFormState {
  name: string
  party_type: PartyType
  gstin: string
  state_code: string | null
  pan: string
  phone: string
  email: string
  billing_address: string
  shipping_address: string
  /** Ship to the billing address; the shipping field is hidden and sent as the billing address. */
  same_address: boolean
  opening_balance: number | null
  opening_balance_type: DrCr
  credit_limit: number | null
  credit_days: number | null
}

export interface PartyStart {
  name?: string
  type?: PartyType
}

export const PARTY_TYPES: ReadonlyArray<{ value: PartyType; label: string }> = [
  { value: 'customer', label: 'Customer' },
  { value: 'supplier', label: 'Supplier' },
  { value: 'both', label: 'Both' },
]

/** A supplier's opening balance is normally what we owe them (Cr); a customer's what they owe us (Dr). */
export const usualSide = (type: PartyType): DrCr => (type === 'supplier' ? 'Cr' : 'Dr')

export function newParty(start: PartyStart = {}): PartyFormState {
  const type = start.type ?? 'customer'
  return {
    name: start.name?.trim() ?? '', party_type: type, gstin: '', state_code: null, pan: '', phone: '', email: '',
    billing_address: '', shipping_address: '', same_address: true,
    opening_balance: null, opening_balance_type: usualSide(type), credit_limit: null, credit_days: null,
  }
}

const text = (v: unknown): string => (typeof v === 'string' ? v : '')
const amount = (v: unknown): number | null => (v === null || v === undefined || v === '' || !Number.isFinite(Number(v)) ? null : Number(v))

function typeOf(row: Row): PartyType {
  if (row.party_type === 'customer' || row.party_type === 'supplier' || row.party_type === 'both') return row.party_type
  if (row.is_vendor === true) return row.is_customer === true ? 'both' : 'supplier'
  return 'customer'
}

export function partyFromRecord(row: Row): PartyFormState {
  const type = typeOf(row)
  const billing = text(row.billing_address) || text(row.address)
  const shipping = text(row.shipping_address)
  return {
    name: text(row.name), party_type: type, gstin: text(row.gstin), state_code: text(row.state_code) || null, pan: text(row.pan),
    phone: text(row.phone), email: text(row.email), billing_address: billing, shipping_address: shipping,
    same_address: shipping === '' || shipping === billing,
    opening_balance: amount(row.opening_balance), opening_balance_type: row.opening_balance_type === 'Cr' || row.opening_balance_type === 'Dr' ? row.opening_balance_type : usualSide(type),
    credit_limit: amount(row.credit_limit), credit_days: amount(row.credit_days),
  }
}

/** After the GSTIN changes: a valid one sets the state of supply and the PAN it holds. */
export function withGstin(form: PartyFormState, typed: string): PartyFormState {
  const next = { ...form, gstin: typed.toUpperCase() }
  const g = parseGstin(typed)
  return g.ok ? { ...next, gstin: g.gstin, state_code: g.stateCode, pan: g.pan } : next
}

/** The field errors to show before anything is sent; empty when the party may be saved. */
export function validateParty(form: PartyFormState): Record<string, string> {
  const errors: Record<string, string> = {}
  if (form.name.trim() === '') errors.name = 'Name is required.'
  else if (form.name.trim().length > 255) errors.name = 'Name may not be longer than 255 characters.'
  if (form.state_code !== null && !stateByCode(form.state_code)) errors.state_code = 'Choose an Indian state.'
  const pan = form.pan.trim().toUpperCase()
  if (form.gstin.trim() !== '') {
    const g = parseGstin(form.gstin)
    if (!g.ok) errors.gstin = g.error
    else {
      if (form.state_code !== null && form.state_code !== g.stateCode) errors.state_code = `The state of supply must be the GSTIN's state (${g.stateCode}).`
      if (pan !== '' && pan !== g.pan) errors.pan = `The PAN must be the one inside the GSTIN (${g.pan}).`
    }
  }
  if (pan !== '' && !errors.pan) {
    const e = panError(pan)
    if (e) errors.pan = e
  }
  if (form.phone.trim() !== '' && !/^\+?[\d\s-]{7,18}$/.test(form.phone.trim())) errors.phone = 'Enter a phone number of digits only.'
  if (form.email.trim() !== '' && !/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(form.email.trim())) errors.email = 'Enter a valid e-mail address.'
  if (form.opening_balance !== null && form.opening_balance < 0) errors.opening_balance = 'Opening balance may not be negative; choose Dr or Cr instead.'
  if (form.credit_limit !== null && form.credit_limit < 0) errors.credit_limit = 'Credit limit may not be negative.'
  if (form.credit_days !== null && !(Number.isInteger(form.credit_days) && form.credit_days >= 0 && form.credit_days <= 365)) {
    errors.credit_days = 'Credit days are a whole number from 0 to 365.'
  }
  return errors
}

export function partyBody(form: PartyFormState): Record<string, unknown> {
  const blankToNull = (s: string): string | null => (s.trim() === '' ? null : s.trim())
  const billing = blankToNull(form.billing_address)
  return {
    name: form.name.trim(), party_type: form.party_type, gstin: blankToNull(form.gstin.replace(/\s+/g, '').toUpperCase()),
    state_code: form.state_code, pan: blankToNull(form.pan.toUpperCase()), phone: blankToNull(form.phone), email: blankToNull(form.email),
    billing_address: billing, shipping_address: form.same_address ? billing : blankToNull(form.shipping_address),
    opening_balance: form.opening_balance ?? 0, opening_balance_type: form.opening_balance_type,
    credit_limit: form.credit_limit, credit_days: form.credit_days,
  }
}
