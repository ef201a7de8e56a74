import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { defineComponent, h } from 'vue'
import type { Router } from 'vue-router'
import { useSessionStore } from './session'
import { useSessionHours } from './useSessionHours'

// 12:00 UTC is 17:30 in Asia/Kolkata, the default app time zone.
const NOON_UTC = new Date('2026-03-02T12:00:00Z')

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] })
  vi.setSystemTime(NOON_UTC)
  localStorage.clear()
  setActivePinia(createPinia())
})
afterEach(() => vi.useRealTimers())

describe('session-hours banner', () => {
  it('appears as soon as a user whose hours end soon signs in', async () => {
    const router = { push: vi.fn(() => Promise.resolve()) } as unknown as Router
    const Probe = defineComponent({
      setup() {
        const { banner } = useSessionHours(router)
        return () => h('p', banner.value ?? '')
      },
    })
    const wrapper = mount(Probe)
    expect(wrapper.text()).toBe('')
    useSessionStore().setSession({ token: 't', refreshToken: 'r', user: { id: 4, tenant_id: 1, login_to: '17:37:00' } })
    await flushPromises()
    expect(wrapper.text()).toBe('Your session ends at 5:37 PM — 7 minutes remaining. Save your work.')
    wrapper.unmount()
  })
})
