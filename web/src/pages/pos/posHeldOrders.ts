// Held orders: a sale parked on this device (local storage), resumed or deleted later.
import { isRecord } from '@shell/isRecord'
import { totalQty } from './posCart'
import type { CartLine, PosItem } from './posTypes'

export interface HeldOrder {
  id: string
  cart: CartLine[]
  customerId: number
  customerName: string
  warehouseId: number
  warehouseName: string
  discountIsPercent: boolean
  discountInput: number
  fareAmount: number
  itemCount: number
  total: number
  createdAt: string
}

export interface HoldInput {
  cart: readonly CartLine[]
  customer: { id: number; name: string } | null
  warehouse: { id: number; name: string } | null
  discountIsPercent: boolean
  discountInput: number
  fareAmount: number
  total: number
  now: Date
}

export function holdOrder(h: HoldInput): HeldOrder {
  return {
    id: String(h.now.getTime()),
    cart: h.cart.map((l) => ({ ...l, item: { ...l.item, units: l.item.units.map((u) => ({ ...u })) } })),
    customerId: h.customer?.id ?? 0,
    customerName: h.customer?.name ?? 'Walk-in Customer',
    warehouseId: h.warehouse?.id ?? 1,
    warehouseName: h.warehouse?.name ?? 'Main Godown',
    discountIsPercent: h.discountIsPercent,
    discountInput: h.discountInput,
    fareAmount: h.fareAmount,
    itemCount: totalQty(h.cart),
    total: h.total,
    createdAt: h.now.toISOString(),
  }
}

/** The stored list; anything unreadable counts as no held orders rather than breaking the page. */
export function parseHeldOrders(raw: string | null): HeldOrder[] {
  if (!raw) return []
  try {
    const value: unknown = JSON.parse(raw)
    return Array.isArray(value) ? (value.filter((o) => isRecord(o) && Array.isArray(o.cart)) as HeldOrder[]) : []
  } catch {
    return []
  }
}

/** Lines of a held order back into the cart; a line missing its price, unit or rate takes the item's. */
export function resumeLines(order: HeldOrder): CartLine[] {
  return order.cart
    .filter((l) => isRecord(l) && isRecord(l.item))
    .map((l) => {
      const item = l.item as PosItem
      const price = typeof l.unitPrice === 'number' && Number.isFinite(l.unitPrice) ? l.unitPrice : item.sale_price
      const rate = typeof l.conversion_rate === 'number' && l.conversion_rate > 0 ? l.conversion_rate : 1
      return {
        item,
        qty: Number(l.qty) > 0 ? Number(l.qty) : 1,
        unitPrice: price,
        unit_id: l.unit_id ?? item.unit_id,
        unit_name: l.unit_name || item.unit_name || '',
        conversion_rate: rate,
      }
    })
}
