import { describe, expect, it } from 'vitest'
import { line, oil, rice } from './posFixtures'
import { holdOrder, parseHeldOrders, resumeLines } from './posHeldOrders'

const now = new Date('2026-03-01T10:00:00Z')

describe('held orders', () => {
  it('keeps a deep copy of the cart with its counts, defaults for no customer and no warehouse', () => {
    const cart = [line(rice, 2), line(oil, 1.5)]
    const held = holdOrder({ cart, customer: null, warehouse: null, discountIsPercent: true, discountInput: 5, fareAmount: 10, total: 300, now })
    cart[0].qty = 9
    expect({ ...held, cart: held.cart.map((l) => [l.item.id, l.qty]) }).toEqual({
      id: String(now.getTime()),
      cart: [
        [11, 2],
        [13, 1.5],
      ],
      customerId: 0,
      customerName: 'Walk-in Customer',
      warehouseId: 1,
      warehouseName: 'Main Godown',
      discountIsPercent: true,
      discountInput: 5,
      fareAmount: 10,
      itemCount: 3.5,
      total: 300,
      createdAt: '2026-03-01T10:00:00.000Z',
    })
  })

  it('survives a trip through storage; unreadable storage gives no held orders', () => {
    const held = holdOrder({ cart: [line(rice, 1)], customer: { id: 7, name: 'Asha' }, warehouse: { id: 2, name: 'Shop' }, discountIsPercent: false, discountInput: 0, fareAmount: 0, total: 118, now })
    expect(parseHeldOrders(JSON.stringify([held]))).toEqual([held])
    expect([parseHeldOrders(null), parseHeldOrders('{oops'), parseHeldOrders('{"a":1}'), parseHeldOrders('[1, {"cart": 2}]')]).toEqual([[], [], [], []])
  })

  it('lines without a price, unit or rate take the item sale price, unit and 1', () => {
    const held = holdOrder({ cart: [line(rice, 2)], customer: null, warehouse: null, discountIsPercent: false, discountInput: 0, fareAmount: 0, total: 0, now })
    const stored = JSON.parse(JSON.stringify(held)) as typeof held
    const bare = stored.cart[0] as unknown as Record<string, unknown>
    delete bare.unitPrice
    delete bare.unit_id
    delete bare.unit_name
    delete bare.conversion_rate
    const [back] = resumeLines(stored)
    expect([back.qty, back.unitPrice, back.unit_id, back.unit_name, back.conversion_rate]).toEqual([2, 100, 1, 'Pcs', 1])
  })
})
