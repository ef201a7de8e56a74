// A sale in progress kept on this device through the reload that follows a duplicate-request answer,
// so that the cashier finds the cart again and its retry goes out under the same Idempotency-Key.
// The cart, customer id, warehouse, discount and fare use the held-order record.
import { isRecord } from '@shell/isRecord'
import { holdOrder, resumeLines } from './posHeldOrders'
import type { HeldOrder } from './posHeldOrders'
import type { CartLine, CustomerState, DiscountState, EditState } from './posTypes'

export interface KeptSale {
  /** Whose sale it is: another tenant or user never gets it. */
  tenantId: number
  userId: number | null
  order: HeldOrder
  /** The chosen customer's phone, to bring back a customer the options list does not carry. */
  customerPhone: string | null
  walkinName: string
  walkinPhone: string
  edit: EditState
  /** The key of a save whose answer is unknown, and the body it was sent for. */
  key: { value: string; body: string } | null
}

export interface KeepInput {
  tenantId: number
  userId: number | null
  cart: readonly CartLine[]
  customer: CustomerState
  chosen: { id: number; name: string; phone: string | null } | null
  warehouse: { id: number; name: string } | null
  discount: DiscountState
  fare: number
  total: number
  edit: EditState
  key: { key: string; body: string } | null
  now: Date
}

/** The record to keep, or null when there is no sale in progress (an empty cart). */
export function keepSale(k: KeepInput): KeptSale | null {
  if (k.cart.length === 0) return null
  return {
    tenantId: k.tenantId,
    userId: k.userId,
    order: holdOrder({
      cart: k.cart,
      customer: k.chosen,
      warehouse: k.warehouse,
      discountIsPercent: k.discount.isPercent,
      discountInput: k.discount.input,
      fareAmount: k.fare,
      total: k.total,
      now: k.now,
    }),
    customerPhone: k.chosen?.phone ?? null,
    walkinName: k.chosen ? '' : k.customer.walkinName,
    walkinPhone: k.chosen ? '' : k.customer.walkinPhone,
    edit: k.edit,
    key: k.key ? { value: k.key.key, body: k.key.body } : null,
  }
}

export type KeptRead =
  | { status: 'none' }
  /** Unreadable or not a kept sale: forget it. */
  | { status: 'damaged' }
  /** Another tenant's or user's: left for them. */
  | { status: 'foreign' }
  | { status: 'ok'; sale: KeptSale; lines: CartLine[] }

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)
const notNegative = (v: unknown): v is number => finite(v) && v >= 0
const textOrNull = (v: unknown): boolean => v === null || typeof v === 'string'
const positiveId = (v: unknown): boolean => Number.isInteger(v) && (v as number) > 0

function lineValid(l: unknown): boolean {
  if (!isRecord(l) || !isRecord(l.item)) return false
  const item = l.item
  return (
    positiveId(item.id) &&
    typeof item.name === 'string' &&
    Array.isArray(item.units) &&
    item.units.every((u) => isRecord(u) && finite(u.id)) &&
    finite(item.sale_price) &&
    finite(l.qty) &&
    l.qty > 0 &&
    notNegative(l.unitPrice) &&
    finite(l.conversion_rate) &&
    l.conversion_rate > 0 &&
    (l.unit_id === null || finite(l.unit_id)) &&
    typeof l.unit_name === 'string'
  )
}

function orderValid(o: unknown): o is HeldOrder {
  return (
    isRecord(o) &&
    Array.isArray(o.cart) &&
    o.cart.length > 0 &&
    o.cart.every(lineValid) &&
    Number.isInteger(o.customerId) &&
    (o.customerId as number) >= 0 &&
    typeof o.customerName === 'string' &&
    finite(o.warehouseId) &&
    typeof o.discountIsPercent === 'boolean' &&
    notNegative(o.discountInput) &&
    notNegative(o.fareAmount)
  )
}

function editValid(e: unknown): e is EditState {
  if (e === null) return true
  if (!isRecord(e)) return false
  if (e.kind === 'online') return positiveId(e.id) && textOrNull(e.number) && textOrNull(e.date)
  if (e.kind === 'draft') return positiveId(e.id)
  if (e.kind === 'queued') return typeof e.localId === 'string' && e.localId !== '' && typeof e.reference === 'string'
  return false
}

function keyValid(k: unknown): boolean {
  return k === null || (isRecord(k) && typeof k.value === 'string' && k.value !== '' && typeof k.body === 'string')
}

/** The kept sale in `raw` for this tenant and user; a whole sale or nothing, never a part of one. */
export function readKeptSale(raw: string | null, owner: { tenantId: number | null; userId: number | null }): KeptRead {
  if (raw === null || raw === '') return { status: 'none' }
  let value: unknown
  try {
    value = JSON.parse(raw)
  } catch {
    return { status: 'damaged' }
  }
  if (
    !isRecord(value) ||
    !finite(value.tenantId) ||
    !(value.userId === null || finite(value.userId)) ||
    !orderValid(value.order) ||
    !textOrNull(value.customerPhone) ||
    typeof value.walkinName !== 'string' ||
    typeof value.walkinPhone !== 'string' ||
    !editValid(value.edit) ||
    !keyValid(value.key)
  ) {
    return { status: 'damaged' }
  }
  if (value.tenantId !== owner.tenantId || value.userId !== owner.userId) return { status: 'foreign' }
  const sale = value as unknown as KeptSale
  return { status: 'ok', sale, lines: resumeLines(sale.order) }
}
