import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import PrimeVue from 'primevue/config'
import PrinterSettingsPanel from './PrinterSettingsPanel.vue'
import { installFakeBridge, removeBridge } from '@shell/testing/fakeBridge'

function mountPanel() {
  const pinia = createPinia()
  setActivePinia(pinia)
  return mount(PrinterSettingsPanel, { global: { plugins: [pinia, PrimeVue] } })
}

beforeEach(() => {
  localStorage.clear()
  // jsdom has no media queries; the printer list's overlay asks for one.
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }))
})
afterEach(() => removeBridge())

describe('printer settings page', () => {
  it('in a browser shows only the desktop-app warning', () => {
    const wrapper = mountPanel()
    expect(wrapper.text()).toBe('Printer setup is part of the Merova ERP desktop app.')
  })

  it('in the desktop app re-attaches the remembered printer and shows it ready', async () => {
    localStorage.setItem('pos_print_silent', '1')
    localStorage.setItem('pos_paper_width', '58')
    localStorage.setItem('pos_printer_device', JSON.stringify({ kind: 'native', label: 'Counter', systemName: 'Counter' }))
    const calls = installFakeBridge({ printer_list: () => [{ name: 'Counter', isDefault: true }] })
    const wrapper = mountPanel()
    await flushPromises()
    expect(wrapper.get('[data-testid="printer-badge"]').text()).toBe('Connected')
    expect(wrapper.get('[data-testid="printer-status"]').text()).toBe('Ready · 58mm paper')
    expect(wrapper.get('[data-testid="printer-settings"]').attributes('data-status')).toBe('ready')
    expect(calls.map((c) => c.cmd)).toEqual(['printer_list', 'printer_list'])
  })

  it('without a remembered printer preselects the default and offers Connect', async () => {
    installFakeBridge({ printer_list: () => [{ name: 'Kitchen', isDefault: false }, { name: 'Counter', isDefault: true }] })
    const wrapper = mountPanel()
    await flushPromises()
    expect(wrapper.get('[data-testid="printer-badge"]').text()).toBe('Not connected')
    expect(wrapper.text()).toContain('Counter')
    expect(wrapper.findAll('button').find((b) => b.text() === 'Print test')?.attributes('disabled')).toBeDefined()
  })
})
