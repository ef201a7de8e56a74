import type { Db } from '../store/db.js';
import type { JsonObject } from '../http/context.js';
import { invalid } from '../http/errors.js';
import { findDoc } from '../store/docs.js';
import { nextNumber } from '../invoices/numbering.js';
import { today } from '../store/clock.js';

interface PartyDocument {
  party: 'customer_id' | 'vendor_id';
  /** The party's name is copied beside the reference, for lists and prints. */
  nameField: 'customer_name' | 'vendor_name';
  numberField: string;
  prefix: string;
  dateField: string;
}

const customer = (numberField: string, prefix: string, dateField: string): PartyDocument =>
  ({ party: 'customer_id', nameField: 'customer_name', numberField, prefix, dateField });
const vendor = (numberField: string, prefix: string, dateField: string): PartyDocument =>
  ({ party: 'vendor_id', nameField: 'vendor_name', numberField, prefix, dateField });

/** Documents of the long tail that belong to one party; they make no sense without it. */
export const PARTY_DOCUMENTS: Readonly<Record<string, PartyDocument>> = {
  'sales/payment-receipts': customer('receipt_number', 'RCT', 'receipt_date'),
  'sales/quotations': customer('quotation_number', 'QT', 'quotation_date'),
  'sales/orders': customer('order_number', 'SO', 'order_date'),
  'sales/returns': customer('return_number', 'SR', 'return_date'),
  'sales/credit-notes': customer('credit_note_number', 'CN', 'date'),
  'purchase/bill-payments': vendor('payment_number', 'PAY', 'payment_date'),
  'purchase/orders': vendor('order_number', 'PO', 'order_date'),
  'purchase/returns': vendor('return_number', 'PR', 'return_date'),
  'purchase/debit-notes': vendor('debit_note_number', 'DN', 'date'),
};

/**
 * Checks the party of a new or changed party document and fills in its name (and, when new, its
 * number). A change that does not touch the party is not checked again.
 */
export function withParty(db: Db, tenantId: number, resource: string, body: JsonObject, isNew: boolean): JsonObject {
  const doc = PARTY_DOCUMENTS[resource];
  if (!doc || (!isNew && !(doc.party in body))) return body;
  const label = doc.party === 'customer_id' ? 'customer' : 'vendor';
  const value = body[doc.party];
  if (value === null || value === undefined || value === '') throw invalid({ [doc.party]: [`Choose a ${label}.`] });
  const party = Number.isInteger(Number(value)) ? findDoc(db, tenantId, 'master/parties', Number(value)) : null;
  const flag = doc.party === 'customer_id' ? 'is_customer' : 'is_vendor';
  if (!party || party[flag] !== true) throw invalid({ [doc.party]: [`The chosen ${label} does not exist.`] });
  const out: JsonObject = { ...body, [doc.party]: Number(value), [doc.nameField]: party.name ?? null };
  if (isNew && !out[doc.numberField]) {
    const day = typeof out[doc.dateField] === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(out[doc.dateField] as string) ? (out[doc.dateField] as string) : today();
    out[doc.numberField] = nextNumber(db, tenantId, doc.prefix, day);
  }
  return out;
}
