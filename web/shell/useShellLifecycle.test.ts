import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import type { Pinia } from 'pinia'
import { createMemoryHistory, createRouter } from 'vue-router'
import type { Router } from 'vue-router'
import { useConnectionStore } from './connection'
import { stopLocalSession } from './localSession'
import { pageNavigation } from './navigation'
import { useSessionStore } from './session'
import { installFakeBridge, removeBridge } from '@shell/testing/fakeBridge'
import { useShellLifecycle } from './useShellLifecycle'

let pinia: Pinia
let router: Router

beforeEach(async () => {
  pinia = createPinia()
  setActivePinia(pinia)
  localStorage.clear()
  vi.stubGlobal('fetch', vi.fn(() => Promise.resolve(new Response(null, { status: 200 }))))
  vi.spyOn(pageNavigation, 'reload').mockImplementation(() => {})
  vi.spyOn(console, 'info').mockImplementation(() => {})
  const blank = { render: () => null }
  router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', component: blank },
      { path: '/settings/printer', component: blank },
    ],
  })
  await router.push('/')
})
afterEach(async () => {
  await stopLocalSession()
  removeBridge()
  vi.unstubAllGlobals()
})

function mountShell() {
  const Shell = defineComponent({
    setup() {
      useShellLifecycle(router)
      return () => h('div')
    },
  })
  return mount(Shell, { global: { plugins: [pinia, router] } })
}

describe('shell lifecycle', () => {
  it('browser: offline event marks offline; online event reloads only while offline', async () => {
    const wrapper = mountShell()
    window.dispatchEvent(new Event('online'))
    expect(pageNavigation.reload).not.toHaveBeenCalled()
    window.dispatchEvent(new Event('offline'))
    expect(useConnectionStore().status).toBe('offline')
    window.dispatchEvent(new Event('online'))
    expect(pageNavigation.reload).toHaveBeenCalledTimes(1)
    expect(fetch).not.toHaveBeenCalled()

    wrapper.unmount()
    window.dispatchEvent(new Event('online'))
    expect(pageNavigation.reload).toHaveBeenCalledTimes(1)
  })

  it('desktop: online event probes; signing in starts the local session; the menu event opens printer settings', async () => {
    const calls = installFakeBridge()
    const listeners = new Map<string, (payload: unknown) => void>()
    window.__MEROVA__!.listen = (event, handler) => {
      listeners.set(event, handler)
      return () => listeners.delete(event)
    }
    mountShell()
    window.dispatchEvent(new Event('offline'))
    window.dispatchEvent(new Event('online'))
    await flushPromises()
    expect(pageNavigation.reload).not.toHaveBeenCalled()
    expect(useConnectionStore().status).toBe('up')

    expect(calls.map((c) => c.cmd)).toEqual([])
    useSessionStore().setSession({ token: 't', refreshToken: 'r', user: { id: 1, tenant_id: '12' } })
    await flushPromises()
    expect(calls.find((c) => c.cmd === 'store_unlock')?.args).toEqual({ tenantId: 12 })

    listeners.get('menu:printer-settings')?.(null)
    await flushPromises()
    expect(router.currentRoute.value.path).toBe('/settings/printer')
  })
})
