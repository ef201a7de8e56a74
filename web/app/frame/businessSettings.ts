import { ref } from 'vue'
import { defineStore } from 'pinia'
import { adminApi } from '@api/moduleClients'
import { isRecord } from '@shell/isRecord'

// Company and tax settings the frame and the menu depend on: read once per page, re-read after the
// company is saved, forgotten on sign-out (the composition root wires `reset` as a session-reset hook).

function truthy(value: unknown): boolean {
  return value === true || value === 1 || value === '1' || value === 'true'
}

export const useBusinessSettingsStore = defineStore('businessSettings', () => {
  const taxLoaded = ref(false)
  const taxEnabled = ref(false)
  const stateCode = ref<string | null>(null)
  const companyLoaded = ref(false)
  const companyName = ref('')

  // Bumped on reset, so an answer that lands after sign-out is dropped.
  let generation = 0

  // Concurrent reads share one request (the API client does that); a failure is left as it was and
  // a later page load asks again.
  async function loadTaxSettings(force = false): Promise<void> {
    if (taxLoaded.value && !force) return
    const mine = generation
    await adminApi
      .call('GET admin/settings/tax')
      .then((answer) => {
        if (mine !== generation) return
        const tax: Record<string, unknown> = isRecord(answer) ? answer : {}
        taxEnabled.value = truthy(tax.tax_enabled)
        stateCode.value = typeof tax.state_code === 'string' ? tax.state_code : null
        taxLoaded.value = true
      })
      .catch(() => undefined)
  }

  async function loadCompanySettings(force = false): Promise<void> {
    if (companyLoaded.value && !force) return
    const mine = generation
    await adminApi
      .call('GET admin/settings/company')
      .then((answer) => {
        if (mine !== generation) return
        const company: Record<string, unknown> = isRecord(answer) ? answer : {}
        const name = company.name ?? company.company_name ?? company.business_name
        companyName.value = typeof name === 'string' ? name.trim() : ''
        companyLoaded.value = true
      })
      .catch(() => undefined)
  }

  /** After the company settings are saved: the tax state and the company name may have changed. */
  function companySettingsSaved(): Promise<void> {
    return Promise.all([loadTaxSettings(true), loadCompanySettings(true)]).then(() => undefined)
  }

  function reset(): void {
    generation += 1
    taxLoaded.value = false
    taxEnabled.value = false
    stateCode.value = null
    companyLoaded.value = false
    companyName.value = ''
  }

  return { taxLoaded, taxEnabled, stateCode, companyLoaded, companyName, loadTaxSettings, loadCompanySettings, companySettingsSaved, reset }
})
