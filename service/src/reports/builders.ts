import type { JsonObject } from '../http/context.js';
import { round2 } from '../totals.js';
import { gstDocument } from '../gst/breakdown.js';
import { paisa, rupees } from '../gst/paisa.js';
import { noteGst } from './gst-returns.js';
import { VALUATION_METHOD } from './stock-value.js';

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
 * Profit and loss for a period: net sales (taxable value less credit notes) less the cost of goods
 * sold (opening stock + purchases less debit notes − closing stock, valued as the stock valuation
 * report does) gives the gross profit; less expenses the net profit. Tax collected or paid is not
 * income or cost and stays out. Sums are in paise.
 */
export function profitAndLoss(
  docs: { salesInvoices: JsonObject[]; purchaseInvoices: JsonObject[]; creditNotes: JsonObject[]; debitNotes: JsonObject[]; expenses: JsonObject[] },
  stock: { opening: number; closing: number },
  homeState: string,
  from?: string | null, to?: string | null,
): Report<JsonObject> {
  const mine = (list: JsonObject[], ...fields: string[]): JsonObject[] =>
    list.filter((d) => booked(d) && inRange(text(fields.map((f) => d[f]).find((v) => typeof v === 'string') ?? '').slice(0, 10), from, to));
  const taxable = (list: JsonObject[], ...fields: string[]): number => mine(list, ...fields).reduce((s, d) => s + gstDocument(d, homeState, homeState).taxable, 0);
  const noteTaxable = (list: JsonObject[], originals: JsonObject[], ref: string): number => {
    const byId = new Map(originals.map((d) => [Number(d.id), d]));
    return mine(list, 'date').reduce((s, d) => s + noteGst(d, d[ref] === null || d[ref] === undefined ? null : byId.get(Number(d[ref])) ?? null, homeState, homeState).taxable, 0);
  };
  const sales = taxable(docs.salesInvoices, 'invoice_date');
  const creditNotes = noteTaxable(docs.creditNotes, docs.salesInvoices, 'sales_invoice_id');
  const purchases = taxable(docs.purchaseInvoices, 'bill_date', 'invoice_date');
  const debitNotes = noteTaxable(docs.debitNotes, docs.purchaseInvoices, 'purchase_invoice_id');
  const expenses = mine(docs.expenses, 'expense_date', 'date').reduce((s, d) => s + paisa(d.amount), 0);
  const netSales = sales - creditNotes;
  const cogs = stock.opening + purchases - debitNotes - stock.closing;
  const gross = netSales - cogs;
  const net = gross - expenses;
  const rows = ([
    ['Sales', sales],
    ['Less: Credit Notes', -creditNotes],
    ['Net Sales', netSales],
    ['Opening Stock', stock.opening],
    ['Add: Purchases', purchases],
    ['Less: Debit Notes', -debitNotes],
    ['Less: Closing Stock', -stock.closing],
    ['Cost of Goods Sold', cogs],
    ['Gross Profit', gross],
    ['Expenses', expenses],
    ['Net Profit', net],
  ] as Array<[string, number]>).map(([head, amount]) => ({ head, amount: rupees(amount) }));
  return { rows, totals: { head: 'Net Profit', amount: rupees(net) }, extra: { valuation_method: VALUATION_METHOD } };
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
