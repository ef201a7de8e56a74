import type { JsonObject } from '../http/context.js';
import { round2 } from '../totals.js';

/**
 * Report figures built from stored documents. Pure: the caller picks the documents (tenant, not
 * deleted) and passes them in, so the arithmetic is tested on a small hand-made fixture.
 */

export interface Report<R> {
  rows: R[];
  totals: JsonObject;
  extra?: JsonObject;
}

const num = (v: unknown): number => (Number.isFinite(Number(v)) ? Number(v) : 0);
const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const inRange = (day: string, from?: string | null, to?: string | null): boolean =>
  day !== '' && (!from || day >= from) && (!to || day <= to);
const booked = (doc: JsonObject): boolean => doc.status !== 'draft' && doc.status !== 'cancelled';

/** Sales invoices summed per day: count, taxable value, tax and bill amount, with a totals row. */
export function salesSummaryByDay(invoices: JsonObject[], from?: string | null, to?: string | null): Report<JsonObject> {
  const days = new Map<string, { invoices: number; taxable_value: number; tax_amount: number; bill_amount: number }>();
  for (const inv of invoices) {
    const day = text(inv.invoice_date).slice(0, 10);
    if (!booked(inv) || !inRange(day, from, to)) continue;
    const d = days.get(day) ?? { invoices: 0, taxable_value: 0, tax_amount: 0, bill_amount: 0 };
    d.invoices += 1;
    d.taxable_value += num(inv.sales_value);
    d.tax_amount += num(inv.tax_amount);
    d.bill_amount += num(inv.bill_amount);
    days.set(day, d);
  }
  const rows = [...days.entries()]
    .sort(([a], [b]) => a.localeCompare(b))
    .map(([date, d]) => ({ date, invoices: d.invoices, taxable_value: round2(d.taxable_value), tax_amount: round2(d.tax_amount), bill_amount: round2(d.bill_amount) }));
  const sum = (k: 'invoices' | 'taxable_value' | 'tax_amount' | 'bill_amount'): number => round2(rows.reduce((s, r) => s + r[k], 0));
  return { rows, totals: { invoices: sum('invoices'), taxable_value: sum('taxable_value'), tax_amount: sum('tax_amount'), bill_amount: sum('bill_amount') } };
}

export interface PartyDocuments {
  salesInvoices: JsonObject[];
  purchaseInvoices: JsonObject[];
  receipts: JsonObject[];
  billPayments: JsonObject[];
  creditNotes: JsonObject[];
  debitNotes: JsonObject[];
}

interface Entry {
  date: string;
  type: string;
  number: string;
  debit: number;
  credit: number;
}

/** A party's entries: what they owe us is a debit, what we owe them (or they paid) a credit. */
function partyEntries(partyId: number, docs: PartyDocuments): Entry[] {
  const mine = (d: JsonObject, field: string): boolean => booked(d) && Number(d[field]) === partyId;
  const entries: Entry[] = [];
  for (const d of docs.salesInvoices.filter((x) => mine(x, 'customer_id'))) {
    const date = text(d.invoice_date).slice(0, 10);
    entries.push({ date, type: 'Sales Invoice', number: text(d.invoice_number), debit: num(d.bill_amount), credit: 0 });
    if (num(d.receipt_amount) > 0) entries.push({ date, type: 'Receipt', number: text(d.invoice_number), debit: 0, credit: num(d.receipt_amount) });
  }
  for (const d of docs.receipts.filter((x) => mine(x, 'customer_id'))) {
    entries.push({ date: text(d.receipt_date ?? d.date).slice(0, 10), type: 'Receipt', number: text(d.receipt_number ?? d.number), debit: 0, credit: num(d.amount) });
  }
  for (const d of docs.creditNotes.filter((x) => mine(x, 'customer_id'))) {
    entries.push({ date: text(d.date).slice(0, 10), type: 'Credit Note', number: text(d.credit_note_number ?? d.number), debit: 0, credit: num(d.amount) });
  }
  for (const d of docs.purchaseInvoices.filter((x) => mine(x, 'vendor_id'))) {
    const date = text(d.invoice_date ?? d.bill_date).slice(0, 10);
    const number = text(d.bill_number) || text(d.invoice_number);
    entries.push({ date, type: 'Purchase Bill', number, debit: 0, credit: num(d.bill_amount) });
    if (num(d.receipt_amount) > 0) entries.push({ date, type: 'Payment', number, debit: num(d.receipt_amount), credit: 0 });
  }
  for (const d of docs.billPayments.filter((x) => mine(x, 'vendor_id'))) {
    entries.push({ date: text(d.payment_date ?? d.date).slice(0, 10), type: 'Payment', number: text(d.payment_number ?? d.number), debit: num(d.amount), credit: 0 });
  }
  for (const d of docs.debitNotes.filter((x) => mine(x, 'vendor_id'))) {
    entries.push({ date: text(d.date).slice(0, 10), type: 'Debit Note', number: text(d.debit_note_number ?? d.number), debit: num(d.amount), credit: 0 });
  }
  // Same-day entries keep the order above: the invoice before the money received with it.
  return entries.filter((e) => e.date !== '').map((e, i) => ({ e, i })).sort((a, b) => a.e.date.localeCompare(b.e.date) || a.i - b.i).map(({ e }) => e);
}

/**
 * One party's ledger between two dates: the opening balance (the party's own opening balance, Dr or Cr, plus
 * every entry before the first day), each entry with the running balance, and the closing balance.
 * Balances are positive when the party owes us (Dr) and negative when we owe them (Cr).
 */
export function partyLedger(party: JsonObject, docs: PartyDocuments, from?: string | null, to?: string | null): Report<JsonObject> {
  const entries = partyEntries(Number(party.id), docs);
  let balance = num(party.opening_balance) * (party.opening_balance_type === 'Cr' ? -1 : 1);
  for (const e of entries) if (from && e.date < from) balance += e.debit - e.credit;
  const opening = round2(balance);
  let debit = 0;
  let credit = 0;
  const rows = entries
    .filter((e) => inRange(e.date, from, to))
    .map((e) => {
      balance += e.debit - e.credit;
      debit += e.debit;
      credit += e.credit;
      return { date: e.date, type: e.type, number: e.number, debit: round2(e.debit), credit: round2(e.credit), balance: round2(balance) };
    });
  return {
    rows,
    totals: { debit: round2(debit), credit: round2(credit), balance: round2(balance) },
    extra: { party_id: party.id, party_name: party.name ?? null, opening_balance: opening, closing_balance: round2(balance) },
  };
}

/**
 * Profit and loss on a cash-free, stock-free basis: net sales (taxable value less credit notes)
 * less purchases (taxable value less debit notes) gives the gross profit; less expenses the net profit.
 * Tax collected or paid is not income or cost and stays out.
 */
export function profitAndLoss(
  docs: { salesInvoices: JsonObject[]; purchaseInvoices: JsonObject[]; creditNotes: JsonObject[]; debitNotes: JsonObject[]; expenses: JsonObject[] },
  from?: string | null, to?: string | null,
): Report<JsonObject> {
  const total = (list: JsonObject[], dateField: string, amountField: string): number =>
    round2(list.filter((d) => booked(d) && inRange(text(d[dateField] ?? d.date).slice(0, 10), from, to)).reduce((s, d) => s + num(d[amountField]), 0));
  const sales = total(docs.salesInvoices, 'invoice_date', 'sales_value');
  const creditNotes = total(docs.creditNotes, 'date', 'amount');
  const purchases = total(docs.purchaseInvoices, 'invoice_date', 'purchase_value');
  const debitNotes = total(docs.debitNotes, 'date', 'amount');
  const expenses = total(docs.expenses, 'expense_date', 'amount');
  const netSales = round2(sales - creditNotes);
  const netPurchases = round2(purchases - debitNotes);
  const gross = round2(netSales - netPurchases);
  const net = round2(gross - expenses);
  const rows = [
    { head: 'Sales', amount: sales },
    { head: 'Less: Credit Notes', amount: round2(-creditNotes) },
    { head: 'Net Sales', amount: netSales },
    { head: 'Purchases', amount: purchases },
    { head: 'Less: Debit Notes', amount: round2(-debitNotes) },
    { head: 'Net Purchases', amount: netPurchases },
    { head: 'Gross Profit', amount: gross },
    { head: 'Expenses', amount: expenses },
    { head: 'Net Profit', amount: net },
  ];
  return { rows, totals: { head: 'Net Profit', amount: net } };
}

/** Invoices above this value to an unregistered buyer in another state are reported one by one (B2CL). */
export const B2CL_LIMIT = 100_000;

/**
 * The GSTR-1 sections of the sales invoices: B2B (buyer with a GSTIN, one row per invoice), B2CL
 * (unregistered buyer in another state, invoice above the limit, one row per invoice) and B2CS
 * (every other sale, one row per place of supply). Tax is split into CGST and SGST within the
 * business's own state and is IGST across states.
 */
export function gstr1(invoices: JsonObject[], parties: Map<number, JsonObject>, homeState: string, from?: string | null, to?: string | null): Report<JsonObject> {
  const b2b: JsonObject[] = [];
  const b2cl: JsonObject[] = [];
  const b2cs = new Map<string, { taxable: number; tax: number; value: number; count: number }>();
  const split = (tax: number, place: string) => (place === homeState ? { igst: 0, cgst: round2(tax / 2), sgst: round2(tax - round2(tax / 2)) } : { igst: round2(tax), cgst: 0, sgst: 0 });
  for (const inv of invoices) {
    const day = text(inv.invoice_date).slice(0, 10);
    if (!booked(inv) || !inRange(day, from, to)) continue;
    const party = inv.customer_id === null || inv.customer_id === undefined ? null : parties.get(Number(inv.customer_id)) ?? null;
    const gstin = text(party?.gstin);
    const place = text(party?.state_code) || homeState;
    const taxable = num(inv.sales_value);
    const tax = num(inv.tax_amount);
    const value = num(inv.bill_amount);
    const row = { date: day, number: text(inv.invoice_number), party: text(inv.customer_name) || 'Walk-in', gstin: gstin || null, place_of_supply: place, taxable_value: round2(taxable), ...split(tax, place), invoice_value: round2(value) };
    if (gstin) b2b.push({ section: 'B2B', ...row });
    else if (place !== homeState && value > B2CL_LIMIT) b2cl.push({ section: 'B2CL', ...row });
    else {
      const s = b2cs.get(place) ?? { taxable: 0, tax: 0, value: 0, count: 0 };
      s.taxable += taxable;
      s.tax += tax;
      s.value += value;
      s.count += 1;
      b2cs.set(place, s);
    }
  }
  const b2csRows = [...b2cs.entries()].sort(([a], [b]) => a.localeCompare(b)).map(([place, s]) => ({
    section: 'B2CS', date: null, number: `${s.count} invoice${s.count === 1 ? '' : 's'}`, party: 'Unregistered buyers', gstin: null,
    place_of_supply: place, taxable_value: round2(s.taxable), ...split(s.tax, place), invoice_value: round2(s.value),
  }));
  const rows = [...b2b, ...b2cl, ...b2csRows];
  const sum = (list: JsonObject[], k: string): number => round2(list.reduce((s, r) => s + num(r[k]), 0));
  const sectionTotals = (name: string, list: JsonObject[]) => ({ section: name, rows: list.length, taxable_value: sum(list, 'taxable_value'), igst: sum(list, 'igst'), cgst: sum(list, 'cgst'), sgst: sum(list, 'sgst'), invoice_value: sum(list, 'invoice_value') });
  return {
    rows,
    totals: { taxable_value: sum(rows, 'taxable_value'), igst: sum(rows, 'igst'), cgst: sum(rows, 'cgst'), sgst: sum(rows, 'sgst'), invoice_value: sum(rows, 'invoice_value') },
    extra: { sections: [sectionTotals('B2B', b2b), sectionTotals('B2CL', b2cl), sectionTotals('B2CS', b2csRows)] },
  };
}

/** Stock by warehouse and item, named, with the total quantity. */
export function stockLedger(stock: Array<{ warehouse_id: number; item_id: number; current_stock: number; threshold_qty: number | null }>, items: Map<number, JsonObject>, warehouses: Map<number, JsonObject>): Report<JsonObject> {
  const rows = stock
    .map((s) => ({
      warehouse_id: s.warehouse_id, warehouse_name: text(warehouses.get(s.warehouse_id)?.name) || null,
      item_id: s.item_id, item_name: text(items.get(s.item_id)?.name) || null, sku: text(items.get(s.item_id)?.sku) || null,
      current_stock: s.current_stock, threshold_qty: s.threshold_qty,
    }))
    .sort((a, b) => String(a.warehouse_name).localeCompare(String(b.warehouse_name)) || String(a.item_name).localeCompare(String(b.item_name)));
  return { rows, totals: { current_stock: round2(rows.reduce((s, r) => s + r.current_stock, 0)) } };
}
