// Payment slots: cash, the POS default method, an applied credit note; change due and what remains.
import { round2 } from './posTotals'
import type { PaymentState } from './posTypes'

export function emptyPayments(): PaymentState {
  return { cash: 0, other: 0, isCheque: false, creditNote: null }
}

function whole(value: unknown): number {
  const n = Number(value)
  return Number.isFinite(n) ? Math.round(n) : 0
}

function creditOf(p: PaymentState): number {
  return p.creditNote?.amount ?? 0
}

/** The cash slot has no cap: what is over the total becomes change. */
export function cashAmount(value: unknown): number {
  return Math.max(0, whole(value))
}

/** The second slot never exceeds what the cash slot and the credit note leave of the total. */
export function otherAmount(value: unknown, grandTotal: number, p: PaymentState): number {
  const cap = Math.max(0, grandTotal - p.cash - creditOf(p))
  return Math.min(Math.max(0, whole(value)), cap)
}

export interface PaymentSummary {
  tendered: number
  nonCash: number
  changeDue: number
  remaining: number
  /** The cash slot as recorded: what was handed over less the change given back. */
  cashPaid: number
}

export function summarisePayments(grandTotal: number, p: PaymentState): PaymentSummary {
  const credit = creditOf(p)
  const tendered = Math.round(p.cash + p.other + credit)
  const nonCash = p.other + credit
  const changeDue = Math.max(0, Math.round(p.cash - Math.max(0, grandTotal - nonCash)))
  const remaining = Math.max(0, grandTotal - tendered)
  return { tendered, nonCash, changeDue, remaining, cashPaid: round2(p.cash - changeDue) }
}

/** "Fill": the remaining balance added to a slot. */
export function fillSlot(slot: 'cash' | 'other', grandTotal: number, p: PaymentState): PaymentState {
  const { remaining } = summarisePayments(grandTotal, p)
  if (remaining <= 0) return p
  if (slot === 'cash') return { ...p, cash: cashAmount(p.cash + remaining) }
  return { ...p, other: otherAmount(p.other + remaining, grandTotal, p) }
}

/** The cheque box shows only for a method with a cheque facility and an amount in its slot. */
export function chequeVisible(hasChequeFacility: boolean, p: PaymentState): boolean {
  return hasChequeFacility && p.other > 0
}

export function paymentIcon(type: string | null | undefined): string {
  switch (type) {
    case 'bank':
      return 'pi pi-building-columns'
    case 'upi':
      return 'pi pi-qrcode'
    case 'wallet':
      return 'pi pi-wallet'
    case 'cash':
      return 'pi pi-money-bill'
    case 'credit':
      return 'pi pi-credit-card'
    default:
      return 'pi pi-credit-card'
  }
}
