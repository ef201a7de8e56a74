import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import { mount } from '@vue/test-utils'
import { apiClient } from '@shell/apiClient'
import { registerSessionResetHook, runSessionResetHooks } from '@shell/extensionPoints'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { LoopbackServer } from '@shell/testing/loopbackServer'
import { createPinia, setActivePinia } from 'pinia'
import { useBusinessSettingsStore } from './businessSettings'
import { useCompanyNudge, useHelpKey } from './useFrame'

setActivePinia(createPinia())
const businessSettings = useBusinessSettingsStore()
// Wired as the composition root does.
registerSessionResetHook(() => businessSettings.reset())

let server: LoopbackServer
let companyName = ''

beforeAll(async () => {
  server = await startLoopbackServer((_req, res) => sendJson(res, 200, { data: { name: companyName } }))
  apiClient.defaults.baseURL = `${server.url}/api/`
  apiClient.defaults.adapter = 'http'
})
afterAll(() => server.close())
beforeEach(() => {
  sessionStorage.clear()
  runSessionResetHooks()
})

/** Mounts a bare component that runs `setup`, rendering a text field. */
function withSetup(setup: () => void) {
  return mount(
    defineComponent({
      setup() {
        setup()
        return () => h('input', { id: 'field' })
      },
    }),
    { attachTo: document.body },
  )
}

function mountNudge() {
  let api: ReturnType<typeof useCompanyNudge> | null = null
  withSetup(() => (api = useCompanyNudge()))
  return () => api!
}

describe('company set-up notice', () => {
  it('shows while the company has no name, and a dismissal lasts for the browser session', async () => {
    companyName = ''
    const nudge = mountNudge()
    await expect.poll(() => nudge().visible.value).toBe(true)
    nudge().dismiss()
    expect(nudge().visible.value).toBe(false)
    expect(sessionStorage.getItem('company_nudge_dismissed')).toBe('1')
    const again = mountNudge()
    await expect.poll(() => businessSettings.companyLoaded).toBe(true)
    expect(again().visible.value).toBe(false)
  })

  it('is not shown once the company is named', async () => {
    companyName = 'Ganesh Traders'
    const nudge = mountNudge()
    await expect.poll(() => businessSettings.companyName).toBe('Ganesh Traders')
    expect(nudge().visible.value).toBe(false)
  })
})

describe('help key', () => {
  it('"?" opens help, except while typing in a field', async () => {
    const opened = ref(0)
    const wrapper = withSetup(() => useHelpKey(() => opened.value++))
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: '?', bubbles: true }))
    wrapper.find('input').element.dispatchEvent(new KeyboardEvent('keydown', { key: '?', bubbles: true }))
    await nextTick()
    expect(opened.value).toBe(1)
    wrapper.unmount()
  })
})
