import type { JsonObject } from '../http/context.js';

/** Indexed columns of a stored document, read from well-known field names. */
export interface DocIndex {
  docDate: string | null;
  partyId: number | null;
  warehouseId: number | null;
  amount: number | null;
  search: string;
}

const DATE_FIELDS = ['invoice_date', 'bill_date', 'order_date', 'date', 'entry_date', 'expense_date'];
const PARTY_FIELDS = ['customer_id', 'vendor_id', 'supplier_id', 'party_id'];
const AMOUNT_FIELDS = ['bill_amount', 'grand_total', 'total', 'amount'];
const SEARCH_FIELDS = [
  'name', 'invoice_number', 'number', 'sku', 'barcode', 'phone', 'email', 'gstin',
  'customer_name', 'vendor_name', 'party_name', 'title', 'code', 'description', 'narration',
];

function first(body: JsonObject, fields: string[]): unknown {
  for (const f of fields) {
    const v = body[f];
    if (v !== null && v !== undefined && v !== '') return v;
  }
  return null;
}

function num(v: unknown): number | null {
  if (v === null || v === undefined || v === '') return null;
  const n = Number(v);
  return Number.isFinite(n) ? n : null;
}

export function indexDoc(body: JsonObject): DocIndex {
  const date = first(body, DATE_FIELDS);
  return {
    docDate: typeof date === 'string' ? date.slice(0, 10) : null,
    partyId: num(first(body, PARTY_FIELDS)),
    warehouseId: num(body.warehouse_id),
    amount: num(first(body, AMOUNT_FIELDS)),
    search: SEARCH_FIELDS.map((f) => body[f])
      .filter((v) => typeof v === 'string' || typeof v === 'number')
      .join(' ')
      .toLowerCase(),
  };
}
