import type { JsonObject } from '../http/context.js';

/** Money in paise: whole numbers, so sums and comparisons never drift. */
export const paise = (rupees: unknown): number => Math.round((Number(rupees) || 0) * 100);
export const rupees = (p: number): number => p / 100;
export const money = (p: number): string =>
  `Rs ${(p / 100).toLocaleString('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;

const booked = (doc: JsonObject): boolean => doc.status !== 'draft' && doc.status !== 'cancelled';

/** What is still owed on an invoice or bill: its amount less what was paid with it and what receipts allocated to it. */
export function outstandingPaise(doc: JsonObject): number {
  if (!booked(doc)) return 0;
  return paise(doc.bill_amount) - paise(doc.receipt_amount) - paise(doc.allocated_amount);
}

/** The invoice's fields after `deltaPaise` more (or, negative, less) has been allocated to it. */
export function withAllocated(doc: JsonObject, deltaPaise: number): JsonObject {
  const allocated = paise(doc.allocated_amount) + deltaPaise;
  const balance = paise(doc.bill_amount) - paise(doc.receipt_amount) - allocated;
  return { allocated_amount: rupees(allocated), balance_due: rupees(balance), payment_status: balance <= 0 ? 'paid' : allocated + paise(doc.receipt_amount) > 0 ? 'partial' : 'unpaid' };
}
