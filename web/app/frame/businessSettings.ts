import { reactive } from 'vue'
import { adminApi } from '@api/moduleClients'
import { registerSessionResetHook } from '@shell/extensionPoints'
import { isRecord } from '@shell/isRecord'

// Company and tax settings the frame and the menu depend on: read once per page, re-read after the company is saved.

interface BusinessSettingsState {
  taxLoaded: boolean
  taxEnabled: boolean
  stateCode: string | null
  companyLoaded: boolean
  companyName: string
}

export const businessSettings = reactive<BusinessSettingsState>({
  taxLoaded: false,
  taxEnabled: false,
  stateCode: null,
  companyLoaded: false,
  companyName: '',
})

let taxRequest: Promise<void> | null = null
let companyRequest: Promise<void> | null = null

function truthy(value: unknown): boolean {
  return value === true || value === 1 || value === '1' || value === 'true'
}

export function loadTaxSettings(force = false): Promise<void> {
  if (taxRequest && !force) return taxRequest
  taxRequest = adminApi
    .call('GET admin/settings/tax')
    .then((answer) => {
      const tax: Record<string, unknown> = isRecord(answer) ? answer : {}
      businessSettings.taxEnabled = truthy(tax.tax_enabled)
      businessSettings.stateCode = typeof tax.state_code === 'string' ? tax.state_code : null
      businessSettings.taxLoaded = true
    })
    .catch(() => {
      // Left as it was; a later page load asks again.
      taxRequest = null
    })
  return taxRequest
}

export function loadCompanySettings(force = false): Promise<void> {
  if (companyRequest && !force) return companyRequest
  companyRequest = adminApi
    .call('GET admin/settings/company')
    .then((answer) => {
      const company: Record<string, unknown> = isRecord(answer) ? answer : {}
      const name = company.name ?? company.company_name ?? company.business_name
      businessSettings.companyName = typeof name === 'string' ? name.trim() : ''
      businessSettings.companyLoaded = true
    })
    .catch(() => {
      companyRequest = null
    })
  return companyRequest
}

/** After the company settings are saved: the tax state and the company name may have changed. */
export function companySettingsSaved(): Promise<void> {
  return Promise.all([loadTaxSettings(true), loadCompanySettings(true)]).then(() => undefined)
}

function reset(): void {
  taxRequest = null
  companyRequest = null
  Object.assign(businessSettings, { taxLoaded: false, taxEnabled: false, stateCode: null, companyLoaded: false, companyName: '' })
}

registerSessionResetHook(reset)
