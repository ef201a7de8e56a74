import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { effectScope, nextTick } from 'vue'
import type { EffectScope } from 'vue'
import type { LoopbackServer } from '@shell/testing/loopbackServer'
import { setToastSink } from '@shell/toasts'
import type { ToastMessage } from '@shell/toasts'
import { posClient } from '../posClient'
import { item } from '../posFixtures'
import { usePosCatalogue } from './usePosCatalogue'
import { signInAgainst } from '@shell/testing/signedInClient'
import { startHeldAnswers } from '@shell/testing/heldAnswers'
import type { HeldAnswers, Release } from '@shell/testing/heldAnswers'

// The stock shown (and sold against) must be the selected warehouse's, whatever order the
// answers arrive in. The server holds each answer until the test releases it.

const STOCK: Record<number, Array<{ item_id: number; current_stock: number }>> = {
  1: [{ item_id: 11, current_stock: 40 }],
  3: [{ item_id: 11, current_stock: 2 }],
  // Nothing in stock here.
  4: [],
}

let server: LoopbackServer
let scope: EffectScope
let toasts: ToastMessage[]
let held: HeldAnswers

beforeAll(async () => {
  held = await startHeldAnswers(
    (req) => Number(/warehouses\/(\d+)/.exec(req.path)?.[1]),
    (id) => ({ data: { warehouse_items: STOCK[id] } }),
  )
  server = held.server
})
afterAll(() => server.close())

beforeEach(() => {
  setActivePinia(createPinia())
  signInAgainst(server, 7)
  held.clear()
  toasts = []
  setToastSink((t) => toasts.push(t))
  scope = effectScope()
})
afterEach(() => {
  scope.stop()
  setToastSink(null)
})

const answer = (id: number, how: Release): Promise<void> => held.answer(id, how)

describe('warehouse stock', () => {
  it.each<[string, Array<number | [number, 'ok' | 'fail']>, number, string[]]>([
    ['one warehouse', [1, [1, 'ok']], 40, []],
    ['switched before the first answer; answers in order', [1, 3, [1, 'ok'], [3, 'ok']], 2, []],
    ['switched before the first answer; the old answer comes last', [1, 3, [3, 'ok'], [1, 'ok']], 2, []],
    ['the old warehouse answers last and is empty', [4, 3, [3, 'ok'], [4, 'ok']], 2, []],
    ['the old warehouse fails last', [1, 3, [3, 'ok'], [1, 'fail']], 2, []],
    ['the current warehouse fails', [1, [1, 'fail']], 100, ['Error Loading Stock']],
    ['the current warehouse is empty', [4, [4, 'ok']], 0, ['Empty Warehouse']],
  ])('%s', async (_label, steps, stock, shown) => {
    const catalogue = scope.run(() => usePosCatalogue(posClient))!
    catalogue.load([item({ id: 11, name: 'Rice 1kg', current_stock: 100 })])
    const loads: Promise<void>[] = []
    for (const step of steps) {
      if (typeof step === 'number') loads.push(catalogue.loadStock(step))
      else await answer(step[0], step[1])
    }
    await Promise.all(loads)
    expect(catalogue.index.value.items[0].current_stock).toBe(stock)
    expect(toasts.map((t) => t.summary)).toEqual(shown)
  })
})

describe('the grid and the search text', () => {
  // The grid waits for typing to pause; an emptied field shows everything at once.
  it.each<[string, string[], number, string[]]>([
    ['typing, before the pause', ['r', 'ri', 'ric'], 150, ['Rice 1kg', 'Sugar 1kg', 'Rice 5kg']],
    ['typing, after the pause', ['r', 'ri', 'ric'], 200, ['Rice 1kg', 'Rice 5kg']],
    ['a pause, more typing, and not yet its pause', ['ric', '+250', 'rice 5'], 150, ['Rice 1kg', 'Rice 5kg']],
    ['emptied after a search', ['ric', '+250', ''], 0, ['Rice 1kg', 'Sugar 1kg', 'Rice 5kg']],
  ])('%s', async (_label, steps, wait, shown) => {
    vi.useFakeTimers()
    try {
      const catalogue = scope.run(() => usePosCatalogue(posClient))!
      catalogue.load([item({ id: 1, name: 'Rice 1kg' }), item({ id: 2, name: 'Sugar 1kg' }), item({ id: 3, name: 'Rice 5kg' })])
      for (const step of steps) {
        if (step.startsWith('+')) vi.advanceTimersByTime(Number(step.slice(1)))
        else catalogue.query.value = step
        await nextTick()
      }
      vi.advanceTimersByTime(wait)
      await nextTick()
      expect(catalogue.page.value.items.map((i) => i.name)).toEqual(shown)
    } finally {
      vi.useRealTimers()
    }
  })
})
