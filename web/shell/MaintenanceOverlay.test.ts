import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, flushPromises } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import type { Pinia } from 'pinia'
import PrimeVue from 'primevue/config'
import MaintenanceOverlay from './MaintenanceOverlay.vue'
import { useConnectionStore } from './connection'
import type { ConnectionStatus } from './connection'
import { pageNavigation } from './navigation'
import { installFakeBridge, removeBridge } from '@shell/testing/fakeBridge'

// fetch stands in for the health endpoint so each probe's answer is chosen by the test.
let healthStatus = 200
let probes = 0

let pinia: Pinia
beforeEach(() => {
  vi.useFakeTimers()
  pinia = createPinia()
  setActivePinia(pinia)
  healthStatus = 200
  probes = 0
  vi.stubGlobal(
    'fetch',
    vi.fn(() => {
      probes += 1
      return Promise.resolve(new Response(null, { status: healthStatus }))
    }),
  )
  vi.spyOn(pageNavigation, 'reload').mockImplementation(() => {})
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
  removeBridge()
})

function mountOverlay() {
  return mount(MaintenanceOverlay, { global: { plugins: [pinia, PrimeVue] } })
}

describe('MaintenanceOverlay', () => {
  it.each<[ConnectionStatus, boolean, boolean]>([
    ['maintenance', false, true],
    ['outage', false, true],
    ['offline', false, true],
    ['stale', false, true],
    ['maintenance', true, true],
    ['stale', true, true],
    ['outage', true, false],
    ['offline', true, false],
  ])('%s in desktop=%s shows: %s', async (status, desktop, shown) => {
    if (desktop) installFakeBridge()
    // The start-up probe stays unanswered so that it cannot move the status under test.
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>(() => {})))
    const wrapper = mountOverlay()
    useConnectionStore().status = status
    await flushPromises()
    expect(wrapper.find('[role="alertdialog"]').exists()).toBe(shown)
  })

  it('re-probes every 10 seconds while degraded, and a good probe hides it', async () => {
    healthStatus = 503
    const wrapper = mountOverlay()
    await flushPromises()
    expect(probes).toBe(1)
    expect(wrapper.text()).toContain("We'll be right back")
    expect(wrapper.text()).toContain('Reconnecting automatically')
    await vi.advanceTimersByTimeAsync(10_000)
    expect(probes).toBe(2)
    healthStatus = 404
    await vi.advanceTimersByTimeAsync(10_000)
    expect(useConnectionStore().status).toBe('up')
    expect(wrapper.find('[role="alertdialog"]').exists()).toBe(false)
    await vi.advanceTimersByTimeAsync(30_000)
    expect(probes).toBe(3)
  })

  it('"Try now" shows "Checking…" while the probe runs', async () => {
    healthStatus = 502
    const wrapper = mountOverlay()
    await flushPromises()
    let answer: (r: Response) => void = () => {}
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>((resolve) => (answer = resolve))))
    await wrapper.find('button').trigger('click')
    expect(wrapper.text()).toContain('Checking…')
    answer(new Response(null, { status: 200 }))
    await flushPromises()
    expect(wrapper.find('[role="alertdialog"]').exists()).toBe(false)
  })

  it('stale counts down from 5 without probing and then reloads', async () => {
    const wrapper = mountOverlay()
    await flushPromises()
    const before = probes
    useConnectionStore().markStale()
    await flushPromises()
    expect(wrapper.text()).toContain('App needs to reload')
    expect(wrapper.text()).toContain('Reloading in 5s…')
    await vi.advanceTimersByTimeAsync(4_000)
    expect(wrapper.text()).toContain('Reloading in 1s…')
    expect(pageNavigation.reload).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1_000)
    expect(pageNavigation.reload).toHaveBeenCalledTimes(1)
    expect(probes).toBe(before)
  })

  it('keeps focus inside while shown and gives it back when it hides', async () => {
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>(() => {})))
    const behind = document.createElement('a')
    behind.href = '/sales/invoices'
    behind.textContent = 'Invoices'
    document.body.append(behind)
    const wrapper = mount(MaintenanceOverlay, { global: { plugins: [pinia, PrimeVue] }, attachTo: document.body })
    try {
      behind.focus()
      useConnectionStore().status = 'outage'
      await flushPromises()
      const dialog = wrapper.find('[role="alertdialog"]').element
      behind.focus()
      expect(dialog.contains(document.activeElement)).toBe(true)
      useConnectionStore().status = 'up'
      await flushPromises()
      expect(document.activeElement).toBe(behind)
    } finally {
      wrapper.unmount()
      behind.remove()
    }
  })
})
