import type { Db } from '../store/db.js';
import type { Router } from '../http/router.js';
import { ok, tenantOf, type JsonObject, type RequestContext } from '../http/context.js';
import { invalid } from '../http/errors.js';
import { allDocs, findDoc, getDoc, insertDoc, softDelete, updateDoc } from '../store/docs.js';
import { nextNumber } from '../invoices/numbering.js';
import { optionalRef } from './refs.js';
import { money, outstandingPaise, paise, rupees, withAllocated } from '../payments/allocation.js';

/** A receipt from a customer or a payment to a supplier, allocated against that party's open documents. */
interface Kind {
  resource: string;
  documents: string;
  partyField: 'customer_id' | 'vendor_id';
  partyName: 'customer_name' | 'vendor_name';
  partyFlag: 'is_customer' | 'is_vendor';
  partyLabel: string;
  documentLabel: string;
  dateField: string;
  numberField: string;
  prefix: string;
  /** The path segment of the open-documents answer. */
  parties: string;
}

export const RECEIPTS: Kind = {
  resource: 'sales/payment-receipts', documents: 'sales/invoices', partyField: 'customer_id', partyName: 'customer_name',
  partyFlag: 'is_customer', partyLabel: 'Customer', documentLabel: 'invoice', dateField: 'receipt_date', numberField: 'receipt_number',
  prefix: 'RCPT', parties: 'customers',
};
export const PAYMENTS: Kind = {
  resource: 'purchase/bill-payments', documents: 'purchase/invoices', partyField: 'vendor_id', partyName: 'vendor_name',
  partyFlag: 'is_vendor', partyLabel: 'Supplier', documentLabel: 'bill', dateField: 'payment_date', numberField: 'payment_number',
  prefix: 'PAY', parties: 'vendors',
};

const MODES = ['cash', 'bank', 'upi', 'cheque'];
const DATE = /^\d{4}-\d{2}-\d{2}$/;
const str = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');

/** One open document as the form lists it; `extraPaise` adds back what the receipt being edited holds on it. */
function openRow(doc: JsonObject, extraPaise: number): JsonObject {
  return {
    id: doc.id, invoice_number: doc.invoice_number, invoice_date: doc.invoice_date, due_date: doc.due_date ?? null,
    bill_amount: doc.bill_amount, outstanding: rupees(outstandingPaise(doc) + extraPaise),
  };
}

function heldBy(record: JsonObject | null): Map<number, number> {
  const held = new Map<number, number>();
  for (const a of ((record?.allocations ?? []) as JsonObject[])) held.set(Number(a.invoice_id), (held.get(Number(a.invoice_id)) ?? 0) + paise(a.amount));
  return held;
}

/** The party's documents with something outstanding, oldest first. */
function openDocuments(db: Db, t: number, kind: Kind, partyId: number, editing: JsonObject | null): JsonObject[] {
  const held = heldBy(editing);
  return allDocs(db, t, kind.documents)
    .filter((d) => Number(d[kind.partyField]) === partyId)
    .map((d) => ({ d, extra: held.get(Number(d.id)) ?? 0 }))
    .filter(({ d, extra }) => outstandingPaise(d) + extra > 0)
    .sort((a, b) => String(a.d.invoice_date).localeCompare(String(b.d.invoice_date)) || Number(a.d.id) - Number(b.d.id))
    .map(({ d, extra }) => openRow(d, extra));
}

/**
 * Checks a receipt body against the party's open documents as they stand (an edited record's own
 * allocations are taken off first, inside the same transaction); `number` keeps an edited record's number.
 */
function compose(db: Db, t: number, kind: Kind, body: JsonObject, number: string | null): JsonObject {
  const errors: Record<string, string[]> = {};
  const partyId = Number(body[kind.partyField]);
  const party = body[kind.partyField] === null || body[kind.partyField] === undefined || body[kind.partyField] === '' ? null : findDoc(db, t, 'master/parties', partyId);
  if (!party || party[kind.partyFlag] !== true) errors[kind.partyField] = [`${kind.partyLabel} is required.`];
  const day = str(body[kind.dateField]) || str(body.date);
  if (!DATE.test(day)) errors[kind.dateField] = ['Date is required.'];
  const mode = str(body.payment_mode) || 'cash';
  if (!MODES.includes(mode)) errors.payment_mode = ['Mode is cash, bank, UPI or cheque.'];
  if (mode === 'cheque') {
    if (!str(body.cheque_number)) errors.cheque_number = ['Cheque number is required.'];
    else if (str(body.cheque_number).length > 20) errors.cheque_number = ['Cheque number may not be longer than 20 characters.'];
    if (!DATE.test(str(body.cheque_date))) errors.cheque_date = ['Cheque date is required.'];
  }
  const amount = paise(body.amount);
  if (!(amount > 0)) errors.amount = ['Amount must be more than zero.'];
  const method = optionalRef(db, t, 'master/payment-methods', body.payment_method_id, 'payment_method_id', 'Account');
  if (Object.keys(errors).length) throw invalid(errors);

  const seen = new Set<number>();
  const allocations: JsonObject[] = [];
  ((Array.isArray(body.allocations) ? body.allocations : []) as JsonObject[]).forEach((a, i) => {
    const share = paise(a?.amount);
    if (share === 0) return;
    const docId = Number(a?.invoice_id);
    const doc = Number.isFinite(docId) ? findDoc(db, t, kind.documents, docId) : null;
    if (!doc || Number(doc[kind.partyField]) !== partyId || seen.has(docId)) {
      errors[`allocations.${i}.invoice_id`] = [`Not an open ${kind.documentLabel} of this ${kind.partyLabel.toLowerCase()}.`];
      return;
    }
    seen.add(docId);
    const open = outstandingPaise(doc);
    if (share < 0) errors[`allocations.${i}.amount`] = ['An allocation may not be negative.'];
    else if (share > open) errors[`allocations.${i}.amount`] = [`${money(share)} is more than the ${money(open)} outstanding on ${String(doc.invoice_number)}.`];
    allocations.push({ invoice_id: doc.id, invoice_number: doc.invoice_number, invoice_date: doc.invoice_date, amount: rupees(share) });
  });
  const allocated = allocations.reduce((s, a) => s + paise(a.amount), 0);
  if (!Object.keys(errors).length && allocated > amount) errors.allocations = [`The allocations (${money(allocated)}) are more than the amount (${money(amount)}).`];
  if (Object.keys(errors).length) throw invalid(errors);
  const stored = number ?? nextNumber(db, t, kind.prefix, day);
  return {
    [kind.numberField]: stored, number: stored, [kind.dateField]: day, date: day,
    [kind.partyField]: party!.id, [kind.partyName]: party!.name,
    payment_mode: mode, is_cheque: mode === 'cheque', cheque_number: mode === 'cheque' ? str(body.cheque_number) : null,
    cheque_date: mode === 'cheque' ? str(body.cheque_date) : null,
    payment_method_id: method?.id ?? null, payment_method_name: method?.name ?? null,
    reference_no: str(body.reference_no) || null, narration: str(body.narration) || null,
    amount: rupees(amount), allocated_amount: rupees(allocated), unallocated_amount: rupees(amount - allocated),
    allocations, status: 'ACTIVE',
  } as JsonObject;
}

/**
 * Moves each allocated share onto (sign 1) or off (sign -1) its document. The party's running
 * balance is the ledger's to work out (invoices do not move a stored one either).
 */
function apply(db: Db, t: number, kind: Kind, record: JsonObject, sign: 1 | -1): void {
  for (const a of (record.allocations ?? []) as JsonObject[]) {
    const doc = findDoc(db, t, kind.documents, Number(a.invoice_id));
    if (doc) updateDoc(db, t, kind.documents, Number(doc.id), withAllocated(doc, sign * paise(a.amount)));
  }
}

export function registerPayments(router: Router, db: Db): void {
  for (const kind of [RECEIPTS, PAYMENTS]) {
    const id = (ctx: RequestContext): number => Number(ctx.params[0]);
    router
      .add('GET', `${kind.resource}/${kind.parties}/:n/outstanding-invoices`, (ctx) => {
        const t = tenantOf(ctx);
        const party = getDoc(db, t, 'master/parties', id(ctx));
        const excluded = Number(ctx.query.get('exclude_id')) > 0 ? findDoc(db, t, kind.resource, Number(ctx.query.get('exclude_id'))) : null;
        // A record being moved to another party holds nothing of this one's.
        const editing = excluded && Number(excluded[kind.partyField]) === Number(party.id) ? excluded : null;
        return ok(openDocuments(db, t, kind, Number(party.id), editing));
      })
      .add('POST', kind.resource, (ctx) => {
        const t = tenantOf(ctx);
        const record = compose(db, t, kind, ctx.body, null);
        apply(db, t, kind, record, 1);
        return ok(insertDoc(db, t, kind.resource, { ...record, created_by: ctx.session!.userId }), 201);
      })
      .add('PUT', `${kind.resource}/:n`, (ctx) => {
        const t = tenantOf(ctx);
        const old = getDoc(db, t, kind.resource, id(ctx));
        apply(db, t, kind, old, -1);
        const record = compose(db, t, kind, { ...old, ...ctx.body }, String(old[kind.numberField]));
        apply(db, t, kind, record, 1);
        return ok(updateDoc(db, t, kind.resource, id(ctx), record));
      })
      .add('DELETE', `${kind.resource}/:n`, (ctx) => {
        const t = tenantOf(ctx);
        apply(db, t, kind, getDoc(db, t, kind.resource, id(ctx)), -1);
        softDelete(db, t, kind.resource, id(ctx), typeof ctx.body.remarks === 'string' ? { delete_remarks: ctx.body.remarks } : {});
        return ok({ id: id(ctx), deleted: true });
      });
  }
}
