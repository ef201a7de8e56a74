import type { Row } from '@api/resourceClient'
import { fieldLabel } from './fieldLabels'

// How a settings document is edited: yes/no as a switch, a known choice as a select, the rest as text
// or a number. Keys are the service's own names.

export type SettingValue = string | number | boolean | null

/** Lists a settings choice is made from. */
export type SettingChoices = 'states' | 'payment_methods' | 'paper_sizes'

export interface SettingField {
  key: string
  label: string
  kind: 'text' | 'number' | 'switch' | 'choice'
  choices?: SettingChoices
}

const LABELS: Readonly<Record<string, string>> = {
  allow_negative_stock: 'Allow negative stock',
  state_code: 'State',
  tax_enabled: 'GST enabled',
  enable_tcs: 'Collect TCS',
  enable_export: 'Export sales',
  eway_bill_threshold: 'E-way bill above (Rs)',
  default_payment_method_id: 'Default payment method',
  invoice_paper: 'Invoice paper',
  invoice_prefix: 'Number prefix',
  business_name: 'Business name',
  name: 'Name',
}

const CHOICES: Readonly<Record<string, SettingChoices>> = {
  state_code: 'states',
  default_payment_method_id: 'payment_methods',
  invoice_paper: 'paper_sizes',
}

/** The paper an invoice prints on. */
export const PAPER_SIZES: ReadonlyArray<{ value: string; label: string }> = [
  { value: 'A4', label: 'A4' },
  { value: 'A5', label: 'A5' },
  { value: 'Thermal', label: 'Thermal roll' },
]

// Kept by the service, or following another field (a state's name follows its code).
const HIDDEN = new Set(['id', 'tenant_id', 'created_at', 'updated_at', 'deleted_at', 'state'])

/** The fields of a settings document a user may change, in the document's order. */
export function settingsFields(doc: Row): SettingField[] {
  const fields: SettingField[] = []
  for (const [key, value] of Object.entries(doc)) {
    if (HIDDEN.has(key) && !(key === 'state' && !('state_code' in doc))) continue
    const label = LABELS[key] ?? fieldLabel(key)
    const choices = CHOICES[key]
    if (choices) fields.push({ key, label, kind: 'choice', choices })
    else if (key.endsWith('_id')) continue
    else if (typeof value === 'boolean') fields.push({ key, label, kind: 'switch' })
    else if (typeof value === 'number') fields.push({ key, label, kind: 'number' })
    else if (typeof value === 'string' || value === null) fields.push({ key, label, kind: 'text' })
  }
  return fields
}

export interface StateChoice {
  code: string
  name: string
}

/** "27 - Maharashtra": the GST state code first, as the tax forms print it. */
export function stateLabel(state: StateChoice): string {
  return `${state.code} - ${state.name}`
}

/** What a save sends: the changed fields, with a state's name beside its chosen code. */
export function settingsBody(values: Readonly<Record<string, SettingValue>>, states: readonly StateChoice[]): Record<string, SettingValue> {
  const body: Record<string, SettingValue> = { ...values }
  if (typeof values.state_code === 'string') {
    const state = states.find((s) => s.code === values.state_code)
    if (state) body.state = state.name
  }
  return body
}
