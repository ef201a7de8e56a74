// The places features plug into the shell. Features do not register themselves on import: the
// composition root (src/startup.ts) wires each one explicitly, so this list and that file tell
// the whole story.
import { shallowReactive, shallowRef } from 'vue'
import type { Component } from 'vue'
import type { Router } from 'vue-router'

// --- Session-reset hooks: drop tenant data on sign-out or a tenant switch, in registration order.
type ResetHook = () => void | Promise<void>

const hooks: ResetHook[] = []

export function registerSessionResetHook(hook: ResetHook): () => void {
  hooks.push(hook)
  return () => {
    const i = hooks.indexOf(hook)
    if (i >= 0) hooks.splice(i, 1)
  }
}

export function runSessionResetHooks(): void {
  for (const hook of [...hooks]) {
    try {
      const result = hook()
      if (result instanceof Promise) result.catch((e: unknown) => console.error('Session reset hook failed', e))
    } catch (e) {
      console.error('Session reset hook failed', e)
    }
  }
}

// --- Shell mount tasks: work attached to the shell's mount (remembered printer, keyboard shortcuts);
// each gets the application's router and returns its clean-up, run on unmount.
type MountTask = (router: Router) => (() => void) | void

const tasks: MountTask[] = []

export function registerShellMountTask(task: MountTask): void {
  tasks.push(task)
}

export function runShellMountTasks(router: Router): Array<() => void> {
  const cleanups: Array<() => void> = []
  for (const task of tasks) {
    try {
      const cleanup = task(router)
      if (cleanup) cleanups.push(cleanup)
    } catch (e) {
      console.error('Shell mount task failed', e)
    }
  }
  return cleanups
}

// --- Local-session participants: run only while a desktop local session is open (sync engine, sales outbox).
export interface LocalSessionParticipant {
  start(tenantId: number): void
  stop(): void
}

const participants: LocalSessionParticipant[] = []

export function registerLocalSessionParticipant(participant: LocalSessionParticipant): () => void {
  participants.push(participant)
  return () => {
    const i = participants.indexOf(participant)
    if (i >= 0) participants.splice(i, 1)
  }
}

/** The participants in registration order; a copy, so one may leave while the others run. */
export function localSessionParticipants(): LocalSessionParticipant[] {
  return [...participants]
}

// --- The palette slot: the header's command palette button; the shortcuts feature provides it.
export const paletteComponent = shallowRef<Component | null>(null)

export function providePalette(component: Component | null): void {
  paletteComponent.value = component
}

// --- Shell overlays: components rendered once beside every page (the print preview dialog).
export const shellOverlays = shallowReactive<Component[]>([])

export function registerShellOverlay(component: Component): void {
  if (!shellOverlays.includes(component)) shellOverlays.push(component)
}

// --- Resource reads: the resource clients' list and get go through the provider when there is one
// (the offline feature answers from the local store inside the desktop host). `fetch` is the network read.
export interface ResourceReads {
  list(resource: string, params: Record<string, unknown>, fetch: () => Promise<unknown>, signal?: AbortSignal): Promise<unknown>
  get(resource: string, id: number | string, fetch: () => Promise<unknown>): Promise<unknown>
}

let resourceReads: ResourceReads | null = null

export function provideResourceReads(reads: ResourceReads | null): void {
  resourceReads = reads
}

export function currentResourceReads(): ResourceReads | null {
  return resourceReads
}

// --- The header status slot: a small live status beside the header's actions (the sync badge).
export const headerStatusComponent = shallowRef<Component | null>(null)

export function provideHeaderStatus(component: Component | null): void {
  headerStatusComponent.value = component
}

// --- The party form: "New Party" (F6) opens it where the parties feature provides one.
let partyFormOpener: (() => void) | null = null

export function providePartyForm(open: (() => void) | null): void {
  partyFormOpener = open
}

/** Opens the party form; false when no feature provides one. */
export function openPartyForm(): boolean {
  if (!partyFormOpener) return false
  partyFormOpener()
  return true
}
