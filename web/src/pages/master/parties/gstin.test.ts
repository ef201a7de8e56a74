import { describe, expect, it } from 'vitest'
import { gstinCheckChar, panError, parseGstin } from './gstin'

// Check characters worked by hand: 0-9 are 0-9, A=10 … Z=35; weights 1,2,1,2… over the first 14
// characters; each product's base-36 digits are summed (70 → 1 + 34 = 35); check = (36 - sum % 36) % 36.
//   27AAPFU0939F1Z: 2+14+10+20+25+30+30+0+9+6+9+30+1+35 = 221; 221 % 36 = 5; 36-5 = 31 → V
//   07AABCS1429B1Z: 0+14+10+20+11+24+28+2+4+4+9+22+1+35 = 184; 184 % 36 = 4; → 32 → W
//   33AAGCT2025Q1Z: 3+6+10+20+16+24+29+4+0+4+5+(Q: 26×2 = 52 → 1+16 = 17)+1+35 = 174; 174 % 36 = 30; → 6
//   45AAPFU0939F1Z: the first with 4 and 5×2 = 10 for 2 and 14: 219; 219 % 36 = 3; → 33 → X
describe('gstinCheckChar', () => {
  it.each([
    ['27AAPFU0939F1Z', 'V'],
    ['07AABCS1429B1Z', 'W'],
    ['33AAGCT2025Q1Z', '6'],
    ['45AAPFU0939F1Z', 'X'],
  ])('%s → %s', (first14, check) => expect(gstinCheckChar(first14)).toBe(check))
})

describe('parseGstin', () => {
  it.each([
    ['27AAPFU0939F1ZV', '27', 'AAPFU0939F'],
    ['07AABCS1429B1ZW', '07', 'AABCS1429B'],
    ['33AAGCT2025Q1Z6', '33', 'AAGCT2025Q'],
    // Lower case and stray spaces are what people type; the stored GSTIN is upper case.
    [' 27aapfu0939f1zv', '27', 'AAPFU0939F'],
    ['27AAPFU 0939F1ZV', '27', 'AAPFU0939F'],
  ])('accepts %s (state %s, PAN %s)', (typed, stateCode, pan) => {
    expect(parseGstin(typed)).toEqual({ ok: true, gstin: typed.replace(/\s/g, '').toUpperCase(), stateCode, pan })
  })

  it.each([
    ['27AAPFU0939F1ZX', 'check character'],
    ['07AABCS1429B1ZV', 'check character'],
    ['27AAPFU0939F1Z', '15 characters'],
    ['27AAPFU0939F1ZVV', '15 characters'],
    ['', '15 characters'],
    ['27AAPF10939F1ZV', 'format'],
    ['2AAAPFU0939F1ZV', 'format'],
    ['27AAPFU0939F0ZV', 'format'],
    ['27AAPFU0939F1YV', 'format'],
    ['45AAPFU0939F1ZX', 'state code 45'],
    ['00AAPFU0939F1Z?', 'format'],
  ])('refuses %s (%s)', (typed, error) => {
    const r = parseGstin(typed)
    expect(r.ok).toBe(false)
    if (!r.ok) expect(r.error).toContain(error)
  })
})

describe('panError', () => {
  it.each([
    ['AAPFU0939F', null],
    ['AAPF10939F', 'PAN must be'],
    ['aapfu0939f', 'PAN must be'],
    ['AAPFU0939', 'PAN must be'],
  ])('%s', (pan, error) => (error === null ? expect(panError(pan)).toBeNull() : expect(panError(pan)).toContain(error)))
})
