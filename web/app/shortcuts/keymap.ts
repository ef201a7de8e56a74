// The keyboard actions and their key combinations, as plain data and functions (no Vue, no storage).

/** What an action does when it runs. */
export type ActionTarget =
  | { kind: 'palette' }
  | { kind: 'route'; name: string }
  | { kind: 'party-form' }
  /** An action the open page offers (its own key listener handles the key); the palette can run it too. */
  | { kind: 'page'; run: () => void }

export interface ShortcutAction {
  id: string
  label: string
  group: string
  /** A key combination such as "Ctrl+K"; empty for none. */
  defaultKeys: string
  permission?: string
  target: ActionTarget
}

/** Action id to combination; an empty combination disables the action. */
export type Overrides = Record<string, string>

const palette: ActionTarget = { kind: 'palette' }
const route = (name: string): ActionTarget => ({ kind: 'route', name })

export const ACTIONS: readonly ShortcutAction[] = [
  { id: 'help', label: 'Help & All Commands', group: 'General', defaultKeys: 'F1', target: palette },
  { id: 'command-palette', label: 'Command Palette', group: 'General', defaultKeys: 'Ctrl+K', target: palette },
  { id: 'sales-invoice-new', label: 'New Sales Invoice', group: 'Create', defaultKeys: 'F2', permission: 'sales_invoices.create', target: route('sales-invoices-create') },
  { id: 'quotation-new', label: 'New Quotation', group: 'Create', defaultKeys: 'F3', permission: 'quotations.create', target: route('sales-quotations-create') },
  { id: 'sales-order-new', label: 'New Sales Order', group: 'Create', defaultKeys: 'F4', permission: 'sales_orders.create', target: route('sales-orders-create') },
  { id: 'payment-in-new', label: 'New Payment In (Receipt)', group: 'Create', defaultKeys: 'F5', permission: 'payment_receipts.create', target: route('sales-payment-receipts-create') },
  { id: 'party-new', label: 'New Party', group: 'Create', defaultKeys: 'F6', permission: 'parties.create', target: { kind: 'party-form' } },
  { id: 'purchase-bill-new', label: 'New Purchase Bill', group: 'Create', defaultKeys: 'F7', permission: 'purchase_invoices.create', target: route('purchase-invoices-create') },
  { id: 'payment-out-new', label: 'New Payment Out (Bill Payment)', group: 'Create', defaultKeys: 'F9', permission: 'bill_payments.create', target: route('purchase-bill-payments-create') },
  { id: 'pos-open', label: 'Open POS Terminal', group: 'Create', defaultKeys: 'Alt+P', permission: 'pos.create', target: route('pos') },
  { id: 'go-dashboard', label: 'Go to Dashboard', group: 'Navigate', defaultKeys: '', permission: 'dashboard.view', target: route('home') },
  { id: 'go-invoices', label: 'Go to Invoices', group: 'Navigate', defaultKeys: '', permission: 'sales_invoices.view', target: route('sales-invoices') },
  { id: 'go-parties', label: 'Go to Parties', group: 'Navigate', defaultKeys: '', permission: 'parties.view', target: route('master-parties') },
  { id: 'go-items', label: 'Go to Items', group: 'Navigate', defaultKeys: '', permission: 'items.view', target: route('inventory-items') },
]

export function findAction(id: string): ShortcutAction | undefined {
  return ACTIONS.find((a) => a.id === id)
}

/** The fields of a key press that make its combination. */
export interface KeyPress {
  key: string
  ctrlKey: boolean
  metaKey: boolean
  altKey: boolean
  shiftKey: boolean
  /** The physical key; read only when Alt turned a letter into another character (Alt+P gives "π" on a Mac). */
  code?: string
}

const MODIFIER_KEYS = new Set(['Control', 'Meta', 'Alt', 'AltGraph', 'Shift', 'OS', 'Hyper', 'Super'])
const MODIFIERS = ['Ctrl', 'Alt', 'Shift'] as const

function keyName(key: string): string {
  if (/^f([1-9]|1[0-2])$/i.test(key)) return key.toUpperCase()
  if (key === ' ' || key === 'Spacebar') return 'Space'
  // One character, counted by code point so an astral character is still "single".
  if ([...key].length === 1) return key.toUpperCase()
  return key
}

/** The combination of a key press: held modifiers in fixed order, then the key; empty for a lone modifier. */
export function comboOf(e: KeyPress): string {
  if (e.key === '' || MODIFIER_KEYS.has(e.key)) return ''
  const parts: string[] = []
  if (e.ctrlKey || e.metaKey) parts.push('Ctrl')
  if (e.altKey) parts.push('Alt')
  if (e.shiftKey) parts.push('Shift')
  const physical = e.altKey && !/^[a-z0-9]$/i.test(e.key) ? /^(?:Key([A-Z])|Digit(\d))$/.exec(e.code ?? '') : null
  parts.push(physical ? (physical[1] ?? physical[2]) : keyName(e.key))
  return parts.join('+')
}

/** Splits off the leading modifiers; the rest is the key (which may itself be "+"). */
export function splitCombo(combo: string): { modifiers: string[]; key: string } {
  const modifiers: string[] = []
  let rest = combo
  for (const m of MODIFIERS) {
    if (rest.startsWith(`${m}+`) && rest.length > m.length + 1) {
      modifiers.push(m)
      rest = rest.slice(m.length + 1)
    }
  }
  return { modifiers, key: rest }
}

export function isMacPlatform(platform: string): boolean {
  return /Mac|iPhone|iPad/.test(platform)
}

const MAC_SYMBOLS: Record<string, string> = { Ctrl: '⌘', Alt: '⌥', Shift: '⇧' }

/** How a combination is shown: Mac symbols run together, elsewhere the parts joined with "+". */
export function displayCombo(combo: string, mac: boolean): string {
  if (combo === '') return ''
  const { modifiers, key } = splitCombo(combo)
  if (!mac) return [...modifiers, key].join('+')
  return [...modifiers.map((m) => MAC_SYMBOLS[m]), key].join('')
}

/** The override when one exists (even empty), otherwise the default. */
export function effectiveCombo(action: ShortcutAction, overrides: Overrides): string {
  return Object.hasOwn(overrides, action.id) ? overrides[action.id] : action.defaultKeys
}

/** The action bound to a (non-empty) combination. */
export function actionForCombo(combo: string, overrides: Overrides): ShortcutAction | undefined {
  if (combo === '') return undefined
  return ACTIONS.find((a) => effectiveCombo(a, overrides) === combo)
}

/** The id of another action using the combination, or null. */
export function conflictFor(combo: string, ignoreId: string, overrides: Overrides): string | null {
  if (combo === '') return null
  return ACTIONS.find((a) => a.id !== ignoreId && effectiveCombo(a, overrides) === combo)?.id ?? null
}

/** Plain keys keep typing in a text field; only combinations with a modifier and function keys act there. */
export function actsWhileTyping(combo: string): boolean {
  return splitCombo(combo).modifiers.length > 0 || /^F\d/.test(combo)
}

export interface KeyPressContext {
  typing: boolean
  overrides: Overrides
  hasPermission(names: string): boolean
}

/** The action a key press runs, or undefined when the key is left alone. */
export function actionForKeyPress(e: KeyPress, ctx: KeyPressContext): ShortcutAction | undefined {
  const combo = comboOf(e)
  const action = actionForCombo(combo, ctx.overrides)
  if (!action) return undefined
  if (ctx.typing && !actsWhileTyping(combo)) return undefined
  if (action.permission && !ctx.hasPermission(action.permission)) return undefined
  return action
}

/** Overrides read from text (local storage or a server answer): anything unreadable counts as none. */
export function parseOverrides(raw: string | null): Overrides {
  if (raw === null) return {}
  try {
    return overridesFrom(JSON.parse(raw))
  } catch {
    return {}
  }
}

/** Keeps the string entries of an object; any other value gives no overrides. */
export function overridesFrom(value: unknown): Overrides {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return {}
  const out: Overrides = {}
  for (const [id, combo] of Object.entries(value)) if (typeof combo === 'string') out[id] = combo
  return out
}

/** Entries of the palette: label, a space and group contain the query, both lower-cased. */
export function filterActions(actions: readonly ShortcutAction[], query: string): ShortcutAction[] {
  const q = query.trim().toLowerCase()
  if (q === '') return [...actions]
  return actions.filter((a) => `${a.label} ${a.group}`.toLowerCase().includes(q))
}

/** Actions grouped by group, groups in order of first appearance. */
export function groupActions(actions: readonly ShortcutAction[]): Array<{ group: string; actions: ShortcutAction[] }> {
  const groups: Array<{ group: string; actions: ShortcutAction[] }> = []
  for (const a of actions) {
    const found = groups.find((g) => g.group === a.group)
    if (found) found.actions.push(a)
    else groups.push({ group: a.group, actions: [a] })
  }
  return groups
}

/** The capture's warning text for a combination another action already uses. */
export function conflictText(combo: string, other: ShortcutAction, mac: boolean): string {
  return `${displayCombo(combo, mac)} is assigned to "${other.label}". Disable or change that first.`
}

/** Moves a highlight by one, wrapping around; stays at 0 for an empty list. */
export function wrapIndex(index: number, step: 1 | -1, length: number): number {
  if (length === 0) return 0
  return (index + step + length) % length
}
