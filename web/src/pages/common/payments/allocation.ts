// Allocating a receipt or payment over the party's open invoices or bills. Money is in paise
// (whole numbers) throughout, so sums and comparisons never drift.
import { formatMoney } from '@shell/format'

export interface OpenDocument {
  id: number
  number: string
  /** YYYY-MM-DD */
  date: string
  /** Paise still owed on it. */
  outstanding: number
}

/** Paise of a rupee amount as entered (two decimals at most). */
export const toPaise = (rupees: number | null | undefined): number => Math.round((rupees ?? 0) * 100)
export const toRupees = (paise: number): number => paise / 100
const money = (paise: number): string => formatMoney(toRupees(paise))

export function oldestFirst(docs: readonly OpenDocument[]): OpenDocument[] {
  return [...docs].sort((a, b) => a.date.localeCompare(b.date) || a.id - b.id)
}

/** Each document, oldest first, takes what is left of the amount, up to what it owes. */
export function allocateOldestFirst(amount: number, docs: readonly OpenDocument[]): Record<number, number> {
  let left = Math.max(0, amount)
  const shares: Record<number, number> = {}
  for (const doc of oldestFirst(docs)) {
    const share = Math.min(left, Math.max(0, doc.outstanding))
    shares[doc.id] = share
    left -= share
  }
  return shares
}

export interface AllocationCheck {
  allocated: number
  /** What stays with the party as an advance (never negative). */
  onAccount: number
  /** By document id, and `amount` / `total` for the whole. */
  errors: Record<string, string>
}

/** The shares as the user left them: each within its document, together within the amount. */
export function checkAllocation(amount: number, docs: readonly OpenDocument[], shares: Readonly<Record<number, number>>): AllocationCheck {
  const errors: Record<string, string> = {}
  if (!(amount > 0)) errors.amount = 'Enter an amount more than zero.'
  let allocated = 0
  for (const doc of docs) {
    const share = shares[doc.id] ?? 0
    if (share < 0) errors[doc.id] = 'An allocation may not be negative.'
    else if (share > doc.outstanding) errors[doc.id] = `${money(share)} is more than the ${money(doc.outstanding)} outstanding on ${doc.number}.`
    allocated += share
  }
  if (allocated > amount && amount > 0) errors.total = `The allocations (${money(allocated)}) are more than the amount (${money(amount)}).`
  return { allocated, onAccount: Math.max(0, amount - allocated), errors }
}
