import { describe, expect, it } from 'vitest'
import { line, oil, rice } from './posFixtures'
import { keepSale, readKeptSale } from './posKeptSale'
import type { KeepInput } from './posKeptSale'

const now = new Date('2026-12-17T03:00:00Z')
const OWNER = { tenantId: 7, userId: 1 }
const KEY = { key: '6f1c2d3e-4a5b-4c6d-8e7f-001122334455', body: '{"bill_amount":236}' }

const walkinSale: KeepInput = {
  tenantId: 7,
  userId: 1,
  cart: [line(rice, 2), line(oil, 1.5)],
  customer: { customerId: null, walkinName: 'Ravi', walkinPhone: '9845012345' },
  chosen: null,
  warehouse: { id: 3, name: 'Shop' },
  discount: { isPercent: true, input: 5 },
  fare: 20,
  total: 300,
  edit: null,
  key: KEY,
  now,
}
const partySale: KeepInput = {
  ...walkinSale,
  cart: [line(rice, 1)],
  customer: { customerId: 5, walkinName: '', walkinPhone: '' },
  chosen: { id: 5, name: 'Asha Traders', phone: '9811111111' },
  edit: { kind: 'online', id: 42, number: 'POS/0042', date: '2026-12-01' },
  key: null,
}

/** A kept walk-in sale as stored, with one member replaced. */
function storedWith(change: (kept: Record<string, unknown>) => void): string {
  const kept = JSON.parse(JSON.stringify(keepSale(walkinSale))) as Record<string, unknown>
  change(kept)
  return JSON.stringify(kept)
}
const firstLine = (kept: Record<string, unknown>) => ((kept.order as { cart: unknown[] }).cart[0] as Record<string, unknown>)

describe('a sale in progress kept through a reload', () => {
  it.each<[string, KeepInput, object]>([
    [
      'walk-in, discount in percent, fare, the key of the unanswered save',
      walkinSale,
      { customerId: 0, walkinName: 'Ravi', walkinPhone: '9845012345', customerPhone: null, warehouseId: 3, discount: [true, 5], fare: 20, edit: null, key: { value: KEY.key, body: KEY.body } },
    ],
    [
      'chosen party of an online edit, no key',
      partySale,
      { customerId: 5, walkinName: '', walkinPhone: '', customerPhone: '9811111111', warehouseId: 3, discount: [true, 5], fare: 20, edit: partySale.edit, key: null },
    ],
  ])('%s: comes back whole after a trip through storage', (_label, input, expected) => {
    const read = readKeptSale(JSON.stringify(keepSale(input)), OWNER)
    if (read.status !== 'ok') throw new Error(`read back as ${read.status}`)
    const { sale, lines } = read
    expect({
      customerId: sale.order.customerId,
      walkinName: sale.walkinName,
      walkinPhone: sale.walkinPhone,
      customerPhone: sale.customerPhone,
      warehouseId: sale.order.warehouseId,
      discount: [sale.order.discountIsPercent, sale.order.discountInput],
      fare: sale.order.fareAmount,
      edit: sale.edit,
      key: sale.key,
    }).toEqual(expected)
    expect(lines).toEqual(input.cart.map((l) => ({ ...l })))
  })

  it('an empty cart keeps nothing', () => {
    expect(keepSale({ ...walkinSale, cart: [] })).toBeNull()
  })

  it.each<[string, string | null, string]>([
    ['nothing stored', null, 'none'],
    ['empty text', '', 'none'],
    ['not JSON', '{"tenantId":7,', 'damaged'],
    ['a list', '[]', 'damaged'],
    ['a held-orders list under the wrong key', JSON.stringify([{ cart: [] }]), 'damaged'],
    ['no lines', storedWith((k) => ((k.order as { cart: unknown[] }).cart = [])), 'damaged'],
    ['a line without its item', storedWith((k) => delete firstLine(k).item), 'damaged'],
    ['a line with quantity 0', storedWith((k) => (firstLine(k).qty = 0)), 'damaged'],
    ['a line with a text price', storedWith((k) => (firstLine(k).unitPrice = '100')), 'damaged'],
    ['a negative fare', storedWith((k) => ((k.order as Record<string, unknown>).fareAmount = -5)), 'damaged'],
    ['an unknown edit', storedWith((k) => (k.edit = { kind: 'invoice', id: 4 })), 'damaged'],
    ['a queued edit without its local id', storedWith((k) => (k.edit = { kind: 'queued', localId: '', reference: 'OFF-1A2B3C' })), 'damaged'],
    ['a key without its body', storedWith((k) => (k.key = { value: KEY.key })), 'damaged'],
    ['no tenant', storedWith((k) => delete k.tenantId), 'damaged'],
    ['another tenant', storedWith((k) => (k.tenantId = 8)), 'foreign'],
    ['another user', storedWith((k) => (k.userId = 2)), 'foreign'],
  ])('%s: %s', (_label, raw, status) => {
    expect(readKeptSale(raw, OWNER).status).toBe(status)
  })
})
