import { describe, expect, it } from 'vitest'
import { newParty, partyBody, partyFromRecord, validateParty, withGstin } from './partyForm'
import type { PartyFormState } from './partyForm'

const party = (over: Partial<PartyFormState>): PartyFormState => ({ ...newParty({ name: 'Sahyadri Suppliers', type: 'supplier' }), ...over })

describe('party form', () => {
  it('starts a supplier in credit and a customer in debit, with the typed name', () => {
    expect([newParty({ name: '  Kiran ', type: 'customer' }).name, newParty({ type: 'customer' }).opening_balance_type, newParty({ type: 'supplier' }).opening_balance_type]).toEqual(['Kiran', 'Dr', 'Cr'])
  })

  it('takes the state of supply and the PAN from a valid GSTIN, and nothing from an invalid one', () => {
    expect(withGstin(party({ state_code: '29' }), '27aapfu0939f1zv')).toMatchObject({ gstin: '27AAPFU0939F1ZV', state_code: '27', pan: 'AAPFU0939F' })
    expect(withGstin(party({ state_code: '29', pan: '' }), '27AAPFU0939F1ZX')).toMatchObject({ gstin: '27AAPFU0939F1ZX', state_code: '29', pan: '' })
  })

  it.each<[Partial<PartyFormState>, Record<string, string>]>([
    [{}, {}],
    [{ name: ' ' }, { name: 'Name is required.' }],
    [{ gstin: '27AAPFU0939F1ZX' }, { gstin: 'GSTIN check character does not match: look for a typing mistake.' }],
    [{ gstin: '27AAPFU0939F1ZV', state_code: '29' }, { state_code: "The state of supply must be the GSTIN's state (27)." }],
    [{ gstin: '27AAPFU0939F1ZV', pan: 'AAPFU0939G' }, { pan: 'The PAN must be the one inside the GSTIN (AAPFU0939F).' }],
    [{ pan: 'AAPF10939F' }, { pan: 'PAN must be 5 letters, 4 digits and a letter.' }],
    [{ state_code: '99' }, { state_code: 'Choose an Indian state.' }],
    [{ opening_balance: -1 }, { opening_balance: 'Opening balance may not be negative; choose Dr or Cr instead.' }],
    [{ credit_days: 400 }, { credit_days: 'Credit days are a whole number from 0 to 365.' }],
    [{ email: 'kiran@' }, { email: 'Enter a valid e-mail address.' }],
  ])('checks %o', (over, errors) => expect(validateParty(party(over))).toEqual(errors))

  it('sends the shipping address as the billing one when they are the same, and blanks as null', () => {
    const body = partyBody(party({ billing_address: 'Plot 4, MIDC, Pune', shipping_address: 'old', same_address: true, gstin: ' 27aapfu0939f1zv', opening_balance: null }))
    expect(body).toMatchObject({ shipping_address: 'Plot 4, MIDC, Pune', gstin: '27AAPFU0939F1ZV', pan: null, phone: null, opening_balance: 0, opening_balance_type: 'Cr' })
  })

  it('reads an older record that has only the flags and one address', () => {
    expect(partyFromRecord({ name: 'Om Traders', is_vendor: true, is_customer: true, address: 'Camp', balance: 10 })).toMatchObject({
      party_type: 'both', billing_address: 'Camp', same_address: true, opening_balance: null, opening_balance_type: 'Dr',
    })
  })
})
