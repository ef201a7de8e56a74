import { describe, expect, it } from 'vitest'
import { addFromPicker, addOne, addScanned, defaultUnit, setLinePrice, setLineQty, setLineUnit } from './posCart'
import { candy, item, line, oil, rice } from './posFixtures'
import type { CartLine } from './posTypes'

const summary = (cart: CartLine[]) => cart.map((l) => [l.item.id, l.unit_name, l.qty, l.unitPrice])

describe('adding to the cart', () => {
  it('a second tap on the same item and unit raises the quantity; another unit opens its own line', () => {
    const cart: CartLine[] = []
    addOne(cart, oil)
    addOne(cart, oil)
    addOne(cart, oil, oil.units[1])
    expect(summary(cart)).toEqual([
      [13, 'Ltr', 2, 50],
      [13, 'Box', 1, 600],
    ])
  })

  it('stops at the available quantity (2.9999 counts as 3) with the unit in the text', () => {
    const cart: CartLine[] = []
    for (let i = 0; i < 3; i += 1) expect(addOne(cart, candy).added).toBe(true)
    expect(addOne(cart, candy)).toEqual({ added: false, notice: { severity: 'warn', summary: 'Stock Limit', detail: 'Max 3 Pcs available', life: 2500 } })
    expect(cart[0].qty).toBe(3)
  })

  it.each<[string, () => ReturnType<typeof addOne>, string]>([
    ['grid: less than one box of 12 in 10 litres', () => addOne([], { ...oil, current_stock: 10 }, oil.units[1]), 'Sunflower Oil has no Box available'],
    ['scan: nothing in stock', () => addScanned([], { ...rice, current_stock: 0.5 }), 'Rice 1kg has no stock available'],
  ])('out of stock — %s', (_name, add, detail) => {
    expect(add()).toEqual({ added: false, notice: { severity: 'warn', summary: 'Out of stock', detail, life: 2500 } })
  })

  it('the default unit is the default sales unit, else the base unit, else the first', () => {
    expect(defaultUnit({ ...oil, default_sales_unit_id: 2 }).name).toBe('Box')
    expect(defaultUnit(oil).name).toBe('Ltr')
    expect(defaultUnit({ ...oil, units: oil.units.map((u) => ({ ...u, is_base: false })).reverse() }).name).toBe('Box')
    const bare = item({ id: 20, name: 'Loose', units: [], unit_id: 7, unit_name: 'Kg' })
    expect(defaultUnit(bare)).toEqual({ id: 7, name: 'Kg', conversion_rate: 1, is_base: true })
  })

  it('the picker adds its quantity at its price, sums into an existing line up to the stock, refuses above it', () => {
    const cart: CartLine[] = []
    expect(addFromPicker(cart, rice, rice.units[0], 0.004, 95)).toBeNull()
    expect(addFromPicker(cart, rice, rice.units[0], 1, 1e308)).toBeNull()
    expect(addFromPicker(cart, rice, rice.units[0], Number.NaN, 95)).toBeNull()
    addFromPicker(cart, rice, rice.units[0], 4, 95)
    expect(summary(cart)).toEqual([[11, 'Pcs', 4, 95]])
    addFromPicker(cart, rice, rice.units[0], 8, 95)
    expect(cart[0].qty).toBe(10)
    expect(addFromPicker(cart, rice, rice.units[0], 11, 95)).toEqual({
      added: false,
      notice: { severity: 'warn', summary: 'Stock Limit', detail: 'Max 10 Pcs', life: 2500 },
    })
  })
})

describe('editing a line', () => {
  it.each<[unknown, boolean, number, string | null]>([
    ['3', true, 3, null],
    [2.5, true, 2.5, null],
    ['abc', false, 1, null],
    [0, false, 1, null],
    [-2, false, 1, null],
    ['', false, 1, null],
    [11, false, 1, 'Max 10 Pcs available'],
    ['0x10', false, 1, null],
    ['1e1', false, 1, null],
    [' 4.5 ', true, 4.5, null],
  ])('quantity %j', (input, ok, qty, detail) => {
    const l = line(rice, 1)
    const result = setLineQty(l, input)
    expect(result.ok).toBe(ok)
    expect(l.qty).toBe(qty)
    if (!result.ok) expect(result.notice?.detail ?? null).toBe(detail)
  })

  it.each<[unknown, boolean, number]>([
    [12.3456, true, 12.35],
    ['0', true, 0],
    [-1, false, 100],
    ['x', false, 100],
    [1e308, false, 100],
    ['1e308', false, 100],
    ['1000000000', false, 100],
    ['999999999.99', true, 999999999.99],
  ])('price %j', (input, ok, price) => {
    const l = line(rice, 1)
    expect(setLinePrice(l, input)).toBe(ok)
    expect(l.unitPrice).toBe(price)
  })

  it('a unit change carries the price through the rates, and never onto a unit another line holds', () => {
    const litre = line(oil, 1, 0, 48)
    const cart = [litre]
    expect(setLineUnit(cart, litre, oil.units[1])).toBe(true)
    // 48 a litre → 576 a box of 12
    expect([litre.unit_name, litre.unitPrice, litre.conversion_rate]).toEqual(['Box', 576, 12])
    const other = line(oil, 1, 0)
    cart.push(other)
    expect(setLineUnit(cart, other, oil.units[1])).toBe(false)
    expect(other.unit_name).toBe('Ltr')
  })
})
