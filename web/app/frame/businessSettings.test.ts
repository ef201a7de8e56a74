import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { apiClient } from '@shell/apiClient'
import { registerSessionResetHook, runSessionResetHooks } from '@shell/extensionPoints'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { LoopbackServer } from '@shell/testing/loopbackServer'
import { useBusinessSettingsStore } from './businessSettings'

setActivePinia(createPinia())
const businessSettings = useBusinessSettingsStore()
const { companySettingsSaved, loadCompanySettings, loadTaxSettings } = businessSettings
// Wired as the composition root does.
registerSessionResetHook(() => businessSettings.reset())

let server: LoopbackServer
let tax = { tax_enabled: false, state_code: '27' }
let company: Record<string, unknown> = { name: '' }

beforeAll(async () => {
  server = await startLoopbackServer((req, res) => {
    if (req.path === '/api/admin/settings/tax') return sendJson(res, 200, { data: tax })
    if (req.path === '/api/admin/settings/company') return sendJson(res, 200, { data: company })
    sendJson(res, 404, { message: 'no' })
  })
  apiClient.defaults.baseURL = `${server.url}/api/`
  apiClient.defaults.adapter = 'http'
})

afterAll(() => server.close())

describe('tax and company state', () => {
  it('is read once per page and again after the company settings are saved', async () => {
    await Promise.all([loadTaxSettings(), loadTaxSettings(), loadCompanySettings()])
    await loadTaxSettings()
    expect(server.seen.filter((r) => r.path === '/api/admin/settings/tax')).toHaveLength(1)
    expect(businessSettings).toMatchObject({ taxLoaded: true, taxEnabled: false, stateCode: '27', companyLoaded: true, companyName: '' })

    tax = { tax_enabled: true, state_code: '29' }
    company = { name: '  Ganesh Traders ' }
    await companySettingsSaved()
    expect(businessSettings).toMatchObject({ taxEnabled: true, stateCode: '29', companyName: 'Ganesh Traders' })
  })

  it('is forgotten on sign-out', async () => {
    runSessionResetHooks()
    expect(businessSettings).toMatchObject({ taxLoaded: false, taxEnabled: false, companyLoaded: false })
    const before = server.seen.length
    await loadTaxSettings()
    expect(server.seen.length).toBe(before + 1)
  })
})
