import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import PrimeVue from 'primevue/config'
import PosPrinterButton from './PosPrinterButton.vue'
import { installFakeBridge, removeBridge } from '@shell/testing/fakeBridge'

function mountButton() {
  const pinia = createPinia()
  setActivePinia(pinia)
  return mount(PosPrinterButton, { global: { plugins: [pinia, PrimeVue] }, attachTo: document.body })
}

const dialogText = () => document.body.querySelector('[data-testid="pos-printer-dialog"]')?.textContent ?? ''

beforeEach(() => {
  localStorage.clear()
  document.body.innerHTML = ''
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }))
})
afterEach(() => removeBridge())

describe('POS receipt printer button', () => {
  const remembered = () => {
    localStorage.setItem('pos_print_silent', '1')
    localStorage.setItem('pos_printer_device', JSON.stringify({ kind: 'native', label: 'Counter', systemName: 'Counter' }))
  }

  it.each([
    ['a remembered printer with silent printing on', true, '1', 'on'],
    ['a remembered printer with silent printing off', true, '0', 'off'],
    ['no printer remembered', false, '1', 'off'],
  ])('inside the desktop app, %s: the dot is %s', async (_name, withPrinter, silent, dot) => {
    if (withPrinter) remembered()
    localStorage.setItem('pos_print_silent', silent)
    installFakeBridge({ printer_list: () => [{ name: 'Counter', isDefault: true }] })
    const wrapper = mountButton()
    await flushPromises()
    expect(wrapper.get('[data-testid="pos-printer-dot"]').attributes('data-state')).toBe(dot)
    wrapper.unmount()
  })

  it('with no way to print directly the dot warns and the dialog says receipts use the print dialog', async () => {
    const wrapper = mountButton()
    await flushPromises()
    expect(wrapper.get('[data-testid="pos-printer-dot"]').attributes('data-state')).toBe('warning')
    await wrapper.get('[data-testid="pos-printer-button"]').trigger('click')
    await flushPromises()
    expect(dialogText()).toContain('Receipt Printer')
    expect(dialogText()).toContain('normal print dialog')
    expect(dialogText()).not.toContain('Silent printing')
    wrapper.unmount()
  })

  it('opening the dialog inside the desktop app lists the printers and preselects the default one', async () => {
    const calls = installFakeBridge({ printer_list: () => [{ name: 'Kitchen', isDefault: false }, { name: 'Counter', isDefault: true }] })
    const wrapper = mountButton()
    await flushPromises()
    expect(calls.map((c) => c.cmd)).toEqual([])
    await wrapper.get('[data-testid="pos-printer-button"]').trigger('click')
    await flushPromises()
    expect(calls.map((c) => c.cmd)).toEqual(['printer_list'])
    const text = dialogText()
    expect(text).toContain('No printer connected')
    expect(text).toContain('Counter')
    expect(text).not.toContain('Kitchen')
    expect(text).toContain('Connect printer')
    wrapper.unmount()
  })
})
