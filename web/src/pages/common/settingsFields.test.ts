import { describe, expect, it } from 'vitest'
import { settingsBody, settingsFields, stateLabel } from './settingsFields'

describe('how a settings section is edited', () => {
  it.each<[string, Record<string, unknown>, string[]]>([
    ['yes/no as switches, amounts as numbers', { allow_negative_stock: false, enable_tcs: true, eway_bill_threshold: 50000 },
      ['allow_negative_stock:Allow negative stock:switch', 'enable_tcs:Collect TCS:switch', 'eway_bill_threshold:E-way bill above (Rs):number']],
    ['the state chosen by its code; its name follows and is not typed', { name: 'Shree Ganesh Traders', state_code: '27', state: 'Maharashtra', pincode: '411030' },
      ['name:Name:text', 'state_code:State:choice', 'pincode:PIN Code:text']],
    ['a state name alone stays text', { state: 'Goa' }, ['state:State:text']],
    ['a known reference as a choice, other references and stamps left out', { default_payment_method_id: 2, warehouse_id: 1, invoice_prefix: 'POS', updated_at: '2026-11-17 10:00:00' },
      ['default_payment_method_id:Default payment method:choice', 'invoice_prefix:Number prefix:text']],
    ['the invoice paper chosen from the sizes', { invoice_paper: 'A4', show_logo: true }, ['invoice_paper:Invoice paper:choice', 'show_logo:Show Logo:switch']],
    ['nested lists are not fields', { shortcuts: { help: 'F1' }, terms: null }, ['terms:Terms:text']],
  ])('%s', (_name, doc, expected) => {
    expect(settingsFields(doc).map((f) => `${f.key}:${f.label}:${f.kind}`)).toEqual(expected)
  })

  const states = [{ code: '27', name: 'Maharashtra' }, { code: '07', name: 'Delhi' }]

  it.each<[string, Record<string, string | number | boolean | null>, Record<string, unknown>]>([
    ['a chosen state sends its name beside its code', { state_code: '07', gstin: '07AAACG1234F1Z5' }, { state_code: '07', state: 'Delhi', gstin: '07AAACG1234F1Z5' }],
    ['a code not in the list sends the code alone', { state_code: '99' }, { state_code: '99' }],
    ['a section without a state is sent as it is', { allow_negative_stock: true }, { allow_negative_stock: true }],
  ])('%s', (_name, values, expected) => {
    expect(settingsBody(values, states)).toEqual(expected)
  })

  it('names a state by its GST code first', () => {
    expect(stateLabel({ code: '27', name: 'Maharashtra' })).toBe('27 - Maharashtra')
  })
})
