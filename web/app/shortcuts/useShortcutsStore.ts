import { computed, ref, shallowRef, watch } from 'vue'
import { defineStore } from 'pinia'
import type { Router } from 'vue-router'
import { authApi } from '@api/moduleClients'
import { isDesktopHost } from '@shell/bridge'
import { openPartyForm } from '@shell/extensionPoints'
import { useSessionStore } from '@shell/session'
import { SHORTCUT_OVERRIDES_KEY } from '@shell/storageKeys'
import {
  ACTIONS,
  actionForKeyPress,
  conflictFor as conflictIn,
  displayCombo,
  effectiveCombo,
  findAction,
  isMacPlatform,
  overridesFrom,
  parseOverrides,
} from './keymap'
import type { Overrides, ShortcutAction } from './keymap'
import { registerShortcut, typingTarget } from './shortcuts'

/** Where "New Party" goes when no party form drawer is provided: the parties list. */
export const PARTY_FORM_FALLBACK_ROUTE = 'master-parties'

function readStored(): Overrides {
  try {
    return parseOverrides(localStorage.getItem(SHORTCUT_OVERRIDES_KEY))
  } catch {
    return {}
  }
}

function writeStored(overrides: Overrides): void {
  try {
    localStorage.setItem(SHORTCUT_OVERRIDES_KEY, JSON.stringify(overrides))
  } catch {
    // Kept for this page only.
  }
}

function platformName(): string {
  return typeof navigator === 'undefined' ? '' : navigator.platform || ''
}

/** The desktop keyboard shortcuts: the user's overrides, the key listener, the palette's visibility. */
export const useShortcutsStore = defineStore('shortcuts', () => {
  const session = useSessionStore()
  const overrides = ref<Overrides>(readStored())
  const paletteVisible = ref(false)
  const mac = ref(isMacPlatform(platformName()))
  let router: Router | null = null
  let listening = false

  // Every change is stored locally at once; only persist() reaches the server.
  function replaceOverrides(next: Overrides): void {
    overrides.value = next
    writeStored(next)
  }

  const actions = ACTIONS
  // Descriptions of the keys the open page handles itself (a form's Ctrl+S), shown in the palette.
  const pageActions = shallowRef<ShortcutAction[]>([])
  const availableActions = computed(() =>
    [...ACTIONS, ...pageActions.value].filter((a) => !a.permission || session.hasPermission(a.permission)),
  )

  /** Lists a page's own action in the palette until the returned function is called. */
  function describePageAction(action: ShortcutAction): () => void {
    pageActions.value = [...pageActions.value.filter((a) => a.id !== action.id), action]
    return () => {
      pageActions.value = pageActions.value.filter((a) => a !== action)
    }
  }

  function keysFor(id: string): string {
    const action = findAction(id)
    return action ? effectiveCombo(action, overrides.value) : ''
  }

  function comboFor(action: ShortcutAction): string {
    return effectiveCombo(action, overrides.value)
  }

  function conflictFor(combo: string, ignoreId: string): string | null {
    return conflictIn(combo, ignoreId, overrides.value)
  }

  function display(combo: string): string {
    return displayCombo(combo, mac.value)
  }

  function setBinding(id: string, combo: string): void {
    replaceOverrides({ ...overrides.value, [id]: combo })
  }

  function clearBinding(id: string): void {
    setBinding(id, '')
  }

  function resetBinding(id: string): void {
    const next = { ...overrides.value }
    delete next[id]
    replaceOverrides(next)
  }

  function resetAll(): void {
    replaceOverrides({})
  }

  /** Sign-out: one account's bindings must not carry over to the next user of this device. */
  function forgetOverrides(): void {
    overrides.value = {}
    try {
      localStorage.removeItem(SHORTCUT_OVERRIDES_KEY)
    } catch {
      // Nothing stored to forget.
    }
  }

  function adoptServerCopy(answer: unknown): void {
    if (answer === null || typeof answer !== 'object' || !('shortcuts' in answer)) return
    replaceOverrides(overridesFrom(answer.shortcuts))
  }

  /** Sends the overrides to the user's preferences; the stored copy the server answers wins. */
  async function persist(): Promise<void> {
    const answer = await authApi.call('PUT auth/preferences', { data: { shortcuts: overrides.value } })
    adoptServerCopy(answer)
  }

  async function loadServerCopy(): Promise<void> {
    try {
      adoptServerCopy(await authApi.call('GET auth/preferences'))
    } catch {
      // The local copy stays.
    }
  }

  function runAction(id: string): void {
    const action = findAction(id) ?? pageActions.value.find((a) => a.id === id)
    if (!action) return
    if (action.permission && !session.hasPermission(action.permission)) return
    paletteVisible.value = false
    const target = action.target
    if (target.kind === 'palette') {
      paletteVisible.value = true
      return
    }
    if (target.kind === 'page') {
      target.run()
      return
    }
    if (target.kind === 'party-form' && openPartyForm()) return
    const name = target.kind === 'route' ? target.name : PARTY_FORM_FALLBACK_ROUTE
    void router?.push({ name }).catch(() => {})
  }

  let pending: ShortcutAction | undefined
  function onKey(e: KeyboardEvent): boolean {
    pending = actionForKeyPress(e, {
      typing: typingTarget(e.target),
      overrides: overrides.value,
      hasPermission: (names) => session.hasPermission(names),
    })
    return pending !== undefined
  }

  /** Called when the shell mounts; inside the desktop host only. */
  function install(appRouter: Router): void {
    if (!isDesktopHost()) return
    router = appRouter
    if (listening) return
    listening = true
    // An entry of the one key registry that decides the text-field rule itself; it stays for the page's life.
    registerShortcut({
      matches: onKey,
      run: () => {
        if (pending) runAction(pending.id)
      },
      inTextFields: true,
    })
    if (session.isAuthenticated) void loadServerCopy()
    // A later sign-in brings that user's bindings.
    watch(
      () => session.isAuthenticated,
      (signedIn, was) => {
        if (signedIn && !was) void loadServerCopy()
      },
    )
  }

  return {
    actions,
    availableActions,
    // Read-only outside: changes go through the operations, which store them.
    overrides: computed(() => overrides.value),
    paletteVisible,
    mac,
    install,
    keysFor,
    comboFor,
    conflictFor,
    display,
    setBinding,
    clearBinding,
    resetBinding,
    resetAll,
    forgetOverrides,
    persist,
    runAction,
    describePageAction,
    // Read-only outside: the keys the page in front handles itself, for the help.
    pageActions: computed(() => pageActions.value),
  }
})
