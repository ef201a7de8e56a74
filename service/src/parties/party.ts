import type { JsonObject } from '../http/context.js';
import { invalid } from '../http/errors.js';
import { checkGstin } from './gstin.js';
import { stateName } from './gst-states.js';

const PAN = /^[A-Z]{5}[0-9]{4}[A-Z]$/;
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const TYPES = ['customer', 'supplier', 'both'];
const str = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');
const given = (v: unknown): boolean => v !== null && v !== undefined && v !== '';

function signedOpeningOf(p: JsonObject): number {
  const amount = Number(p.opening_balance) || 0;
  return p.opening_balance_type === 'Cr' ? -amount : amount;
}

function typeOf(p: JsonObject): string {
  if (typeof p.party_type === 'string') return p.party_type;
  if (p.is_vendor === true) return p.is_customer === true ? 'both' : 'supplier';
  return 'customer';
}

/**
 * A party as stored: the old record (on an update) with the body over it, checked whole and
 * normalised (GSTIN upper case, state and PAN taken from it, flags from the type). Throws 422.
 */
export function composeParty(old: JsonObject | null, body: JsonObject): JsonObject {
  const p: JsonObject = { ...(old ?? {}), ...body };
  // A body that names only the flags (an older caller) keeps its meaning.
  if (body.party_type === undefined && (body.is_vendor !== undefined || body.is_customer !== undefined)) delete p.party_type;
  const errors: Record<string, string[]> = {};
  const name = str(p.name);
  if (!name) errors.name = ['Name is required.'];
  else if (name.length > 255) errors.name = ['Name may not be longer than 255 characters.'];
  const type = typeOf(p);
  if (!TYPES.includes(type)) errors.party_type = ['Type must be customer, supplier or both.'];

  let stateCode = given(p.state_code) ? str(p.state_code) : null;
  if (stateCode !== null && !stateName(stateCode)) errors.state_code = ['Choose an Indian state.'];
  let gstin: string | null = null;
  let pan = given(p.pan) ? str(p.pan).toUpperCase() : null;
  if (given(p.gstin)) {
    const g = checkGstin(str(p.gstin));
    if (!g.ok) errors.gstin = [g.error];
    else {
      gstin = g.gstin;
      if (stateCode === null) stateCode = g.stateCode;
      else if (stateCode !== g.stateCode) errors.state_code = [`The state of supply must be the GSTIN's state (${g.stateCode}).`];
      if (pan === null) pan = g.pan;
      else if (pan !== g.pan) errors.pan = [`The PAN must be the one inside the GSTIN (${g.pan}).`];
    }
  }
  if (pan !== null && !PAN.test(pan)) errors.pan = ['PAN must be 5 letters, 4 digits and a letter.'];
  const phone = str(p.phone);
  if (phone && !/^\+?[\d\s-]{7,18}$/.test(phone)) errors.phone = ['Enter a phone number of digits only.'];
  const email = str(p.email);
  if (email && !EMAIL.test(email)) errors.email = ['Enter a valid e-mail address.'];
  for (const f of ['billing_address', 'shipping_address']) if (str(p[f]).length > 500) errors[f] = ['The address may not be longer than 500 characters.'];
  const opening = given(p.opening_balance) ? Number(p.opening_balance) : 0;
  if (!(opening >= 0)) errors.opening_balance = ['Opening balance may not be negative; choose Dr or Cr instead.'];
  const side = given(p.opening_balance_type) ? str(p.opening_balance_type) : type === 'supplier' ? 'Cr' : 'Dr';
  if (side !== 'Dr' && side !== 'Cr') errors.opening_balance_type = ['Opening balance is Dr or Cr.'];
  if (given(p.credit_limit) && !(Number(p.credit_limit) >= 0)) errors.credit_limit = ['Credit limit may not be negative.'];
  if (given(p.credit_days) && !(Number.isInteger(Number(p.credit_days)) && Number(p.credit_days) >= 0 && Number(p.credit_days) <= 365)) {
    errors.credit_days = ['Credit days are a whole number from 0 to 365.'];
  }
  if (Object.keys(errors).length) throw invalid(errors);

  const signedOpening = signedOpeningOf({ opening_balance: Math.round(opening * 100) / 100, opening_balance_type: side });
  const billing = str(p.billing_address) || str(p.address);
  return {
    ...p,
    name, party_type: type, is_customer: type !== 'supplier', is_vendor: type !== 'customer',
    gstin, pan, state_code: stateCode, state: stateCode ? stateName(stateCode) : null,
    phone: phone || null, email: email || null,
    billing_address: billing || null, address: billing || null,
    shipping_address: str(p.shipping_address) || null,
    opening_balance: Math.round(opening * 100) / 100, opening_balance_type: side,
    credit_limit: given(p.credit_limit) ? Number(p.credit_limit) : null,
    credit_days: given(p.credit_days) ? Number(p.credit_days) : null,
    is_active: p.is_active !== false,
    // A new party owes (or is owed) its opening balance; later documents move it in the ledger.
    balance: old ? Math.round((Number(old.balance ?? 0) + signedOpening - signedOpeningOf(old)) * 100) / 100 : signedOpening,
  } as JsonObject;
}
