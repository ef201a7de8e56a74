import { describe, expect, it } from 'vitest'
import { businessRoutes } from '@app/routing/routeTable'
import {
  ACTIONS,
  actionForKeyPress,
  comboOf,
  conflictFor,
  conflictText,
  displayCombo,
  filterActions,
  findAction,
  groupActions,
  isMacPlatform,
  parseOverrides,
  wrapIndex,
} from './keymap'
import type { KeyPress, Overrides } from './keymap'

function key(k: string, mods: Partial<KeyPress> = {}): KeyPress {
  return { key: k, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods }
}

describe('key combinations', () => {
  it.each<[string, KeyPress, string]>([
    ['function key', key('F2'), 'F2'],
    ['lower-case function key name', key('f11'), 'F11'],
    ['Ctrl with a letter', key('k', { ctrlKey: true }), 'Ctrl+K'],
    ['Command counts as Ctrl', key('k', { metaKey: true }), 'Ctrl+K'],
    ['modifiers in fixed order', key('x', { shiftKey: true, altKey: true, ctrlKey: true }), 'Ctrl+Alt+Shift+X'],
    ['Shift+F5', key('F5', { shiftKey: true }), 'Shift+F5'],
    ['space bar', key(' ', { ctrlKey: true }), 'Ctrl+Space'],
    ['named key', key('ArrowLeft', { altKey: true }), 'Alt+ArrowLeft'],
    ['Enter', key('Enter'), 'Enter'],
    ['a lone modifier', key('Control', { ctrlKey: true }), ''],
    ['a lone Shift', key('Shift', { shiftKey: true }), ''],
    ['Mac Option+P gives π, read from the physical key', key('π', { altKey: true, code: 'KeyP' }), 'Alt+P'],
    ['Alt with a letter keeps the letter the layout gives', key('a', { altKey: true, code: 'KeyQ' }), 'Alt+A'],
  ])('%s', (_name, press, combo) => {
    expect(comboOf(press)).toBe(combo)
  })

  it.each<[string, boolean, string]>([
    ['Ctrl+K', false, 'Ctrl+K'],
    ['Ctrl+K', true, '⌘K'],
    ['Ctrl+Alt+Shift+X', true, '⌘⌥⇧X'],
    ['Alt+P', true, '⌥P'],
    ['F2', true, 'F2'],
    ['Ctrl++', false, 'Ctrl++'],
    ['Ctrl++', true, '⌘+'],
    ['', true, ''],
  ])('%s shown on Mac=%s as %s', (combo, mac, shown) => {
    expect(displayCombo(combo, mac)).toBe(shown)
  })

  it.each([
    ['MacIntel', true],
    ['iPhone', true],
    ['iPad', true],
    ['Win32', false],
    ['Linux x86_64', false],
  ])('platform %s is Mac: %s', (platform, mac) => {
    expect(isMacPlatform(platform)).toBe(mac)
  })
})

describe('a key press', () => {
  const all = () => true
  const none = () => false
  const only = (granted: string) => (names: string) => names === granted

  it.each<[string, KeyPress, boolean, (n: string) => boolean, Overrides, string | undefined]>([
    ['F2 while typing still opens a new sales invoice', key('F2'), true, all, {}, 'sales-invoice-new'],
    ['K alone while typing does nothing, even when bound', key('k'), true, all, { 'go-items': 'K' }, undefined],
    ['K alone outside a text field runs its binding', key('k'), false, all, { 'go-items': 'K' }, 'go-items'],
    ['Ctrl+K while typing opens the palette', key('k', { ctrlKey: true }), true, all, {}, 'command-palette'],
    ['Alt+P without pos.create runs nothing', key('p', { altKey: true }), false, only('sales_invoices.create'), {}, undefined],
    ['Alt+P with pos.create opens the POS', key('p', { altKey: true }), false, only('pos.create'), {}, 'pos-open'],
    ['F1 needs no permission', key('F1'), false, none, {}, 'help'],
    ['Shift+F5 is not F5', key('F5', { shiftKey: true }), false, all, {}, undefined],
    ['F5 opens a new receipt', key('F5'), false, all, {}, 'payment-in-new'],
    ['a disabled action does not answer its default key', key('F2'), false, all, { 'sales-invoice-new': '' }, undefined],
    ['a rebound action answers its new key', key('i', { altKey: true }), false, all, { 'go-items': 'Alt+I' }, 'go-items'],
    ['an unbound key is left alone', key('F8'), false, all, {}, undefined],
    ['a lone modifier is left alone', key('Control', { ctrlKey: true }), false, all, {}, undefined],
  ])('%s', (_name, press, typing, hasPermission, overrides, id) => {
    expect(actionForKeyPress(press, { typing, overrides, hasPermission })?.id).toBe(id)
  })
})

describe('bindings', () => {
  it('F3 for "New Sales Invoice" collides with "New Quotation" until that one is disabled', () => {
    const other = conflictFor('F3', 'sales-invoice-new', {})
    expect(other).toBe('quotation-new')
    expect(conflictText('F3', findAction(other!)!, false)).toBe('F3 is assigned to "New Quotation". Disable or change that first.')
    expect(conflictFor('F3', 'sales-invoice-new', { 'quotation-new': '' })).toBeNull()
    // An action's own key is not a conflict with itself.
    expect(conflictFor('F3', 'quotation-new', {})).toBeNull()
    expect(conflictText('Ctrl+K', findAction('command-palette')!, true)).toBe('⌘K is assigned to "Command Palette". Disable or change that first.')
  })

  it.each<[string, string | null, Overrides]>([
    ['absent', null, {}],
    ['not JSON', '{oops', {}],
    ['an array', '["F2"]', {}],
    ['a number', '5', {}],
    ['JSON null', 'null', {}],
    ['an object with a non-text entry', '{"go-items":"Alt+I","help":7}', { 'go-items': 'Alt+I' }],
    ['a disabled entry', '{"help":""}', { help: '' }],
  ])('stored overrides %s read as %j', (_name, raw, overrides) => {
    expect(parseOverrides(raw)).toEqual(overrides)
  })

  it('every route an action opens is in the route table, and the table is in its fixed order', () => {
    const names = new Set([...businessRoutes.map((r) => r.name), 'pos'])
    for (const a of ACTIONS) if (a.target.kind === 'route') expect(names, a.id).toContain(a.target.name)
    expect(ACTIONS.map((a) => a.id)).toEqual([
      'help', 'command-palette', 'sales-invoice-new', 'quotation-new', 'sales-order-new', 'payment-in-new', 'party-new',
      'purchase-bill-new', 'payment-out-new', 'pos-open', 'go-dashboard', 'go-invoices', 'go-parties', 'go-items',
    ])
    expect(groupActions(ACTIONS).map((g) => [g.group, g.actions.length])).toEqual([['General', 2], ['Create', 8], ['Navigate', 4]])
  })
})

describe('the palette', () => {
  it.each<[string, string[]]>([
    ['inv', ['sales-invoice-new', 'go-invoices']],
    ['  INVOICE ', ['sales-invoice-new', 'go-invoices']],
    ['navigate', ['go-dashboard', 'go-invoices', 'go-parties', 'go-items']],
    ['party create', ['party-new']],
    ['zzz', []],
  ])('query %j lists %j', (query, ids) => {
    expect(filterActions(ACTIONS, query).map((a) => a.id)).toEqual(ids)
  })

  it('lists everything for an empty query', () => {
    expect(filterActions(ACTIONS, ' ')).toHaveLength(14)
  })

  it.each([
    [0, 1, 3, 1],
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [0, 1, 0, 0],
  ] as const)('highlight %i moved %i among %i lands on %i', (from, step, length, to) => {
    expect(wrapIndex(from, step, length)).toBe(to)
  })
})
