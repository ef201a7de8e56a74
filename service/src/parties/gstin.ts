import { stateName } from './gst-states.js';

// A GSTIN: state code (2 digits), the holder's PAN (5 letters, 4 digits, 1 letter), the entity
// number (1-9 or A-Z), "Z", and a check character over the first 14 characters.
const FORMAT = /^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$/;
const ALPHABET = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';

/** The check character of the first 14 characters: base-36 values weighted 1, 2, 1, 2…, each product's base-36 digits summed. */
export function gstinCheckChar(first14: string): string {
  let sum = 0;
  for (let i = 0; i < 14; i++) {
    const product = ALPHABET.indexOf(first14[i]) * (i % 2 === 0 ? 1 : 2);
    sum += Math.floor(product / 36) + (product % 36);
  }
  return ALPHABET[(36 - (sum % 36)) % 36];
}

export type GstinCheck = { ok: true; gstin: string; stateCode: string; pan: string } | { ok: false; error: string };

/** Checks a GSTIN as typed (spaces and case forgiven). */
export function checkGstin(typed: string): GstinCheck {
  const gstin = typed.replace(/\s+/g, '').toUpperCase();
  if (gstin.length !== 15) return { ok: false, error: 'GSTIN must be 15 characters.' };
  if (!FORMAT.test(gstin)) return { ok: false, error: 'GSTIN format is invalid (for example 27AAPFU0939F1ZV).' };
  const stateCode = gstin.slice(0, 2);
  if (!stateName(stateCode)) return { ok: false, error: `GSTIN state code ${stateCode} is not an Indian state.` };
  if (gstinCheckChar(gstin.slice(0, 14)) !== gstin[14]) return { ok: false, error: 'GSTIN check character does not match: look for a typing mistake.' };
  return { ok: true, gstin, stateCode, pan: gstin.slice(2, 12) };
}
