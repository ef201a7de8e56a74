import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { POS_DRAFTS_KEY } from '@shell/storageKeys'
import { holdOrder } from '../posHeldOrders'
import type { HeldOrder } from '../posHeldOrders'
import { line, oil, rice, soap } from '../posFixtures'
import { usePosHeldOrders } from './usePosHeldOrders'

// Real (jsdom) local storage; a new composable instance stands for a reloaded or a second open POS page.

function order(n: number, cart = [line(rice, n)]): HeldOrder {
  return holdOrder({
    cart,
    customer: n % 2 ? { id: n, name: `Customer ${n}` } : null,
    warehouse: { id: 2, name: 'Shop' },
    discountIsPercent: n % 2 === 0,
    discountInput: n,
    fareAmount: 10 * n,
    total: 100 * n,
    now: new Date(Date.UTC(2026, 11, 16, 10, n)),
  })
}

const stored = (): unknown => JSON.parse(localStorage.getItem(POS_DRAFTS_KEY) ?? 'null')
const ids = (orders: readonly HeldOrder[]): string[] => orders.map((o) => o.id)

beforeEach(() => {
  localStorage.clear()
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})
afterEach(() => localStorage.clear())

describe('held orders on the device', () => {
  it('a reloaded page lists the held orders with their lines; removing one leaves the other for the next reload', () => {
    const first = order(1, [line(rice, 2), line(oil, 1, 1)])
    const second = order(2, [line(soap, 3)])
    const page = usePosHeldOrders()
    expect([page.add(first), page.add(second)]).toEqual([true, true])

    const reloaded = usePosHeldOrders()
    expect(reloaded.orders.value).toEqual([first, second])
    // The box of oil keeps its unit and rate, not only the item.
    expect(reloaded.orders.value[0].cart[1]).toMatchObject({ unit_id: 2, unit_name: 'Box', conversion_rate: 12, qty: 1 })

    expect(reloaded.remove(first.id)).toBe(true)
    expect(ids(usePosHeldOrders().orders.value)).toEqual([second.id])
    expect(ids(stored() as HeldOrder[])).toEqual([second.id])
  })

  it.each<[string, (a: ReturnType<typeof usePosHeldOrders>, b: ReturnType<typeof usePosHeldOrders>) => void, string[]]>([
    ['each holds one', (a, b) => (a.add(order(1)), b.add(order(2))), ['1', '2']],
    ['one holds, the other deletes an order it never listed', (a, b) => (a.add(order(1)), a.add(order(2)), b.remove(order(1).id)), ['2']],
    ['one resumes (removes) while the other holds', (a, b) => (a.add(order(1)), b.add(order(2)), a.remove(order(1).id)), ['2']],
  ])('two pages open at once, %s: neither overwrites the other', (_label, act, expected) => {
    const a = usePosHeldOrders()
    const b = usePosHeldOrders()
    act(a, b)
    const minute = (o: HeldOrder) => String(new Date(o.createdAt).getUTCMinutes())
    expect(usePosHeldOrders().orders.value.map(minute)).toEqual(expected)
    // "Drafts" shows what is stored now, also on the page that did not make the change.
    a.show()
    expect(a.orders.value.map(minute)).toEqual(expected)
    expect(a.visible.value).toBe(true)
  })

  it.each([
    ['not JSON', '{oops'],
    ['an object', '{"id":"1"}'],
    ['entries without a cart', '[{"id":"1"},2,null]'],
  ])('unreadable storage (%s) lists nothing, and holding then replaces it', (_label, raw) => {
    localStorage.setItem(POS_DRAFTS_KEY, raw)
    const page = usePosHeldOrders()
    expect(page.orders.value).toEqual([])
    expect(page.add(order(1))).toBe(true)
    expect(stored()).toEqual([JSON.parse(JSON.stringify(order(1)))])
  })

  it('a device that refuses to store the hold reports it: nothing is listed that a reload would lose', () => {
    const kept = order(1)
    const page = usePosHeldOrders()
    page.add(kept)
    // Fill the origin's storage to its quota, so the next write is refused.
    const room = 5_000_000 - (localStorage.getItem(POS_DRAFTS_KEY) ?? '').length - POS_DRAFTS_KEY.length - 'filler'.length - 10
    localStorage.setItem('filler', 'x'.repeat(room))

    const big = order(2, Array.from({ length: 20 }, (_, i) => line({ ...rice, id: 100 + i }, 1)))
    expect(page.add(big)).toBe(false)
    expect(ids(page.orders.value)).toEqual([kept.id])
    expect(ids(usePosHeldOrders().orders.value)).toEqual([kept.id])
  })
})
