import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { createMemoryHistory, createRouter } from 'vue-router'
import type { Router } from 'vue-router'
import { apiClient } from '@shell/apiClient'
import { useSessionStore } from '@shell/session'
import { providePartyForm } from '@shell/extensionPoints'
import { SHORTCUT_OVERRIDES_KEY } from '@shell/storageKeys'
import { installFakeBridge } from '@shell/testing/fakeBridge'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { LoopbackServer } from '@shell/testing/loopbackServer'
import { businessRoutes } from '@app/routing/routeTable'
import { effectScope } from 'vue'
import { setToastSink } from '@shell/toasts'
import type { ToastMessage } from '@shell/toasts'
import { useShortcutSettings } from './useShortcutSettings'
import { useShortcutsStore } from './useShortcutsStore'

let server: LoopbackServer
let stored: Record<string, unknown> = {}
let failPut = false

beforeAll(async () => {
  server = await startLoopbackServer((req, res) => {
    if (req.path !== '/api/auth/preferences') return sendJson(res, 404, { message: 'no' })
    if (req.method === 'PUT') {
      if (failPut) return sendJson(res, 500, { message: 'Server Error' })
      // The server keeps what it was sent, normalised, and answers its stored copy.
      const body = JSON.parse(req.body) as { shortcuts: Record<string, string> }
      stored = { ...stored, shortcuts: { ...body.shortcuts, 'server-added': 'F12' } }
    }
    sendJson(res, 200, { data: stored })
  })
  apiClient.defaults.baseURL = `${server.url}/api/`
  apiClient.defaults.adapter = 'http'
})

afterAll(() => server.close())

function stubRouter(): Router {
  const blank = { render: () => null }
  return createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/pos', name: 'pos', component: blank },
      ...businessRoutes.map((r) => ({ path: `/${r.path}`, name: r.name, component: blank })),
    ],
  })
}

function signIn(permissions: Record<string, boolean>): void {
  useSessionStore().setSession({ token: 't', refreshToken: null, user: { id: 7, tenant_id: 1, permissions } })
}

function press(target: EventTarget, key: string, mods: KeyboardEventInit = {}): KeyboardEvent {
  const e = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods })
  target.dispatchEvent(e)
  return e
}

async function settle(router: Router): Promise<void> {
  await new Promise((r) => setTimeout(r, 0))
  await router.isReady()
}

describe('key presses in the desktop host', () => {
  // One store for the file: install listens once for the page's life.
  localStorage.clear()
  setActivePinia(createPinia())
  installFakeBridge()
  const router = stubRouter()
  const shortcuts = useShortcutsStore()

  beforeAll(async () => {
    stored = {}
    signIn({})
    shortcuts.install(router)
    await router.push('/')
    await vi.waitFor(() => expect(server.seen.some((r) => r.method === 'GET')).toBe(true))
  })

  beforeEach(async () => {
    shortcuts.resetAll()
    shortcuts.paletteVisible = false
    await router.push('/settings/profile')
    document.body.innerHTML = '<input id="field"><main id="page"></main>'
  })

  const ALL = {
    'sales_invoices.create': true,
    'payment_receipts.create': true,
    'items.view': true,
    'parties.create': true,
  }

  it.each<[string, string, string, KeyboardEventInit, Record<string, boolean>, Record<string, string>, string, boolean, boolean]>([
    // name, where, key, modifiers, permissions, overrides, route after (starting on settings-profile), palette shown, default suppressed
    ['F2 while typing opens a new sales invoice', 'field', 'F2', {}, ALL, {}, 'sales-invoices-create', false, true],
    ['K alone while typing does nothing', 'field', 'k', {}, ALL, { 'go-items': 'K' }, 'settings-profile', false, false],
    ['K alone on the page runs its binding', 'page', 'k', {}, ALL, { 'go-items': 'K' }, 'inventory-items', false, true],
    ['Ctrl+K while typing opens the palette', 'field', 'k', { ctrlKey: true }, ALL, {}, 'settings-profile', true, true],
    ['Cmd+K opens the palette', 'page', 'k', { metaKey: true }, {}, {}, 'settings-profile', true, true],
    ['Alt+P without pos.create runs nothing and is not suppressed', 'page', 'p', { altKey: true }, ALL, {}, 'settings-profile', false, false],
    ['Alt+P with pos.create opens the POS', 'page', 'p', { altKey: true }, { 'pos.create': true }, {}, 'pos', false, true],
    ['Shift+F5 is not F5', 'page', 'F5', { shiftKey: true }, ALL, {}, 'settings-profile', false, false],
    ['F5 opens a new receipt', 'page', 'F5', {}, ALL, {}, 'sales-payment-receipts-create', false, true],
    ['F6 opens the parties while there is no party drawer', 'page', 'F6', {}, ALL, {}, 'master-parties', false, true],
    ['a disabled F2 is left to the page', 'page', 'F2', {}, ALL, { 'sales-invoice-new': '' }, 'settings-profile', false, false],
    ['Go to Dashboard opens the dashboard', 'page', 'd', { altKey: true }, { 'dashboard.view': true }, { 'go-dashboard': 'Alt+D' }, 'home', false, true],
  ])('%s', async (_name, where, key, mods, permissions, overrides, routeName, paletteShown, suppressed) => {
    signIn(permissions)
    for (const [id, combo] of Object.entries(overrides)) shortcuts.setBinding(id, combo)
    const e = press(document.getElementById(where)!, key, mods)
    await settle(router)
    expect(router.currentRoute.value.name).toBe(routeName)
    expect(shortcuts.paletteVisible).toBe(paletteShown)
    expect(e.defaultPrevented).toBe(suppressed)
  })

  it('F6 opens the party drawer where one is provided, also while typing', async () => {
    signIn(ALL)
    let opened = 0
    providePartyForm(() => opened++)
    try {
      const e = press(document.getElementById('field')!, 'F6', {})
      await settle(router)
      expect([opened, router.currentRoute.value.name, e.defaultPrevented]).toEqual([1, 'settings-profile', true])
    } finally {
      providePartyForm(null)
    }
  })

  it('lists in the palette only the actions the user may run', () => {
    signIn({ 'items.view': true })
    expect(shortcuts.availableActions.map((a) => a.id)).toEqual(['help', 'command-palette', 'go-items'])
  })

  it('a page lists its own action while it is open; the palette runs it', () => {
    signIn({ 'items.view': true })
    let saved = 0
    const drop = shortcuts.describePageAction({
      id: 'form-save', label: 'Save Invoice', group: 'Form', defaultKeys: 'Ctrl+S', target: { kind: 'page', run: () => saved++ },
    })
    expect(shortcuts.availableActions.map((a) => a.id)).toEqual(['help', 'command-palette', 'go-items', 'form-save'])
    shortcuts.runAction('form-save')
    expect(saved).toBe(1)
    drop()
    shortcuts.runAction('form-save')
    expect([saved, shortcuts.availableActions.some((a) => a.id === 'form-save')]).toEqual([1, false])
  })
})

describe('overrides', () => {
  beforeEach(() => {
    localStorage.clear()
    installFakeBridge()
  })

  it('go to local storage on every change and come back in a new page', () => {
    setActivePinia(createPinia())
    const first = useShortcutsStore()
    first.setBinding('go-items', 'Alt+I')
    expect(JSON.parse(localStorage.getItem(SHORTCUT_OVERRIDES_KEY)!)).toEqual({ 'go-items': 'Alt+I' })
    first.clearBinding('quotation-new')
    first.resetBinding('go-items')
    expect(JSON.parse(localStorage.getItem(SHORTCUT_OVERRIDES_KEY)!)).toEqual({ 'quotation-new': '' })

    setActivePinia(createPinia())
    const second = useShortcutsStore()
    expect([second.keysFor('quotation-new'), second.keysFor('go-items'), second.keysFor('help')]).toEqual(['', '', 'F1'])
    second.resetAll()
    expect(localStorage.getItem(SHORTCUT_OVERRIDES_KEY)).toBe('{}')
    // Signing out forgets them on this device.
    second.setBinding('help', 'F10')
    second.forgetOverrides()
    expect([localStorage.getItem(SHORTCUT_OVERRIDES_KEY), second.keysFor('help')]).toEqual([null, 'F1'])
  })

  it('an unreadable stored value counts as none', () => {
    localStorage.setItem(SHORTCUT_OVERRIDES_KEY, '{"go-items":')
    setActivePinia(createPinia())
    const shortcuts = useShortcutsStore()
    expect(shortcuts.overrides).toEqual({})
    expect(shortcuts.keysFor('sales-invoice-new')).toBe('F2')
  })

  it('the server copy replaces the local one at install', async () => {
    localStorage.setItem(SHORTCUT_OVERRIDES_KEY, '{"go-items":"Alt+X","help":""}')
    stored = { theme: 'dark', shortcuts: { 'go-items': 'Alt+I' } }
    setActivePinia(createPinia())
    signIn({})
    const shortcuts = useShortcutsStore()
    expect(shortcuts.keysFor('go-items')).toBe('Alt+X')
    shortcuts.install(stubRouter())
    await vi.waitFor(() => expect(shortcuts.keysFor('go-items')).toBe('Alt+I'))
    expect(shortcuts.keysFor('help')).toBe('F1')
    expect(JSON.parse(localStorage.getItem(SHORTCUT_OVERRIDES_KEY)!)).toEqual({ 'go-items': 'Alt+I' })
  })

  it('persist sends them and adopts the copy the server stored; a failed save keeps the local ones', async () => {
    setActivePinia(createPinia())
    const shortcuts = useShortcutsStore()
    shortcuts.setBinding('go-items', 'Alt+I')
    await shortcuts.persist()
    const put = server.seen.filter((r) => r.method === 'PUT').at(-1)!
    expect(JSON.parse(put.body)).toEqual({ shortcuts: { 'go-items': 'Alt+I' } })
    expect(shortcuts.overrides).toEqual({ 'go-items': 'Alt+I', 'server-added': 'F12' })
    expect(JSON.parse(localStorage.getItem(SHORTCUT_OVERRIDES_KEY)!)).toEqual({ 'go-items': 'Alt+I', 'server-added': 'F12' })

    failPut = true
    shortcuts.setBinding('go-parties', 'Alt+Y')
    await expect(shortcuts.persist()).rejects.toBeTruthy()
    failPut = false
    expect(shortcuts.keysFor('go-parties')).toBe('Alt+Y')
  })
})

describe('the settings page', () => {
  const toasts: ToastMessage[] = []
  beforeEach(() => {
    localStorage.clear()
    installFakeBridge()
    setActivePinia(createPinia())
    toasts.length = 0
    setToastSink((m) => toasts.push(m))
  })

  function page() {
    const scope = effectScope()
    const settings = scope.run(() => useShortcutSettings())!
    return { settings, leave: () => scope.stop(), shortcuts: useShortcutsStore() }
  }

  const row = (id: string) => useShortcutsStore().actions.find((a) => a.id === id)!

  it('F3 for "New Sales Invoice" is refused while "New Quotation" has it, and taken once that one is disabled', () => {
    const { settings, shortcuts, leave } = page()
    settings.startCapture(row('sales-invoice-new'))
    expect(settings.prompt.value).toBe('Press the new key combination for New Sales Invoice… (Esc to cancel)')
    // The capture comes before the registry: F3 does not open a quotation.
    const e = press(document.body, 'F3')
    expect(e.defaultPrevented).toBe(true)
    expect(toasts).toEqual([
      { severity: 'warn', summary: 'Key already in use', detail: 'F3 is assigned to "New Quotation". Disable or change that first.', life: 4000 },
    ])
    expect(settings.capturing.value).toBeNull()
    expect(shortcuts.keysFor('sales-invoice-new')).toBe('F2')

    settings.disable(row('quotation-new'))
    settings.startCapture(row('sales-invoice-new'))
    press(document.body, 'Shift', { shiftKey: true })
    expect(settings.capturing.value?.id).toBe('sales-invoice-new')
    press(document.body, 'F3')
    expect(shortcuts.keysFor('sales-invoice-new')).toBe('F3')
    expect(settings.shown(row('quotation-new'))).toBe('Disabled')
    expect(settings.changed.value).toBe(true)
    leave()
  })

  it('Esc cancels, a second Change ends the first, and leaving the page ends the capture', () => {
    const { settings, shortcuts, leave } = page()
    settings.startCapture(row('go-items'))
    press(document.body, 'Escape')
    expect(settings.capturing.value).toBeNull()
    expect(settings.changed.value).toBe(false)

    settings.startCapture(row('go-items'))
    settings.startCapture(row('go-parties'))
    press(document.body, 'y', { altKey: true })
    expect([shortcuts.keysFor('go-items'), shortcuts.keysFor('go-parties')]).toEqual(['', 'Alt+Y'])

    settings.startCapture(row('go-items'))
    leave()
    const e = press(document.body, 'i', { altKey: true })
    expect(e.defaultPrevented).toBe(false)
    expect(shortcuts.keysFor('go-items')).toBe('')
  })

  it('Save toasts its outcome and leaves the page unchanged only on success', async () => {
    const { settings, leave } = page()
    settings.reset(row('help'))
    failPut = true
    await settings.save()
    failPut = false
    expect(settings.changed.value).toBe(true)
    await settings.save()
    expect(settings.changed.value).toBe(false)
    expect(settings.saving.value).toBe(false)
    expect(toasts.map((t) => [t.severity, t.summary, t.life])).toEqual([
      ['error', 'Could not save shortcuts', 3500],
      ['success', 'Shortcuts saved', 2500],
    ])
    leave()
  })
})
