import type { Db } from '../store/db.js';
import { ok, tenantOf, type JsonObject, type Reply, type RequestContext } from '../http/context.js';
import { allDocs, listDocs } from '../store/docs.js';
import { pageOf } from '../store/paginate.js';
import { warehouseStock } from '../store/stock.js';
import { csv, xlsx, type Cell } from '../render/tables.js';
import { textPdf } from '../render/pdf.js';
import { escapeHtml } from '../render/html.js';
import { invalid } from '../http/errors.js';
import { partyOptions } from './refs.js';
import type { SettingsStore } from '../store/settings.js';
import { getDoc } from '../store/docs.js';
import { partyLedger, profitAndLoss, salesSummaryByDay, stockLedger, type Report } from '../reports/builders.js';
import { gstr1, gstr3b, hsnSummary, type GstInputs } from '../reports/gst-returns.js';
import { stockValuation } from '../reports/stock-value.js';
import { homeStateOf } from './printing.js';

const HEADER = ['Date', 'Number', 'Party', 'Taxable Value', 'Tax', 'Bill Amount'];
const EXPORT_LIMIT = 10_000;
/** Annual returns are too heavy to build inline: their exports are queued and e-mailed. */
const QUEUED_EXPORTS = /^reports\/gst\/gstr9\/export/;

interface Built {
  header: string[];
  keys: string[];
  report: Report<JsonObject>;
}

/** The reports that answer their own figures rather than the invoice list. */
function builtReport(db: Db, settings: SettingsStore, t: number, path: string, query: URLSearchParams): Built | null {
  const from = query.get('date_from') || null;
  const to = query.get('date_to') || null;
  const docs = (resource: string): JsonObject[] => allDocs(db, t, resource);
  if (path === 'reports/sales-summary/rows' || path === 'reports/sales-summary') {
    return { header: ['Date', 'Invoices', 'Taxable Value', 'Tax', 'Bill Amount'], keys: ['date', 'invoices', 'taxable_value', 'tax_amount', 'bill_amount'], report: salesSummaryByDay(docs('sales/invoices'), from, to) };
  }
  const partyPath = /^reports\/party-ledger(?:\/(\d+))?$/.exec(path);
  if (partyPath) {
    const partyId = partyPath[1] ?? query.get('party_id');
    const header = ['Date', 'Type', 'Number', 'Debit', 'Credit', 'Balance'];
    const keys = ['date', 'type', 'number', 'debit', 'credit', 'balance'];
    if (!partyId) return { header, keys, report: { rows: [], totals: {}, extra: { opening_balance: null, closing_balance: null } } };
    const party = getDoc(db, t, 'master/parties', Number(partyId));
    const ledger = partyLedger(party, {
      salesInvoices: docs('sales/invoices'), purchaseInvoices: docs('purchase/invoices'), receipts: docs('sales/payment-receipts'),
      billPayments: docs('purchase/bill-payments'), creditNotes: docs('sales/credit-notes'), debitNotes: docs('purchase/debit-notes'),
    }, from, to);
    return { header, keys, report: ledger };
  }
  const gstInputs = (): GstInputs => ({
    salesInvoices: docs('sales/invoices'), creditNotes: docs('sales/credit-notes'), purchaseInvoices: docs('purchase/invoices'), debitNotes: docs('purchase/debit-notes'),
    parties: new Map(docs('master/parties').map((p) => [Number(p.id), p])), homeState: homeStateOf(settings, t),
    gstin: String(settings.get(t, 'admin/settings/tax').gstin ?? settings.get(t, 'admin/settings/company').gstin ?? ''),
  });
  const valuation = () => stockValuation({
    stock: docs('master/warehouses').flatMap((w) => warehouseStock(db, t, Number(w.id))),
    items: new Map(docs('master/items').map((i) => [Number(i.id), i])), warehouses: new Map(docs('master/warehouses').map((w) => [Number(w.id), w])),
    salesInvoices: docs('sales/invoices'), purchaseInvoices: docs('purchase/invoices'), homeState: homeStateOf(settings, t),
  }, from, to);
  if (path === 'reports/profit-loss') {
    return {
      header: ['Head', 'Amount'], keys: ['head', 'amount'],
      report: profitAndLoss({ salesInvoices: docs('sales/invoices'), purchaseInvoices: docs('purchase/invoices'), creditNotes: docs('sales/credit-notes'), debitNotes: docs('purchase/debit-notes'), expenses: docs('expenses') }, valuation(), homeStateOf(settings, t), from, to),
    };
  }
  if (path === 'reports/gst/gstr1') {
    return {
      header: ['Section', 'Date', 'Number', 'Party', 'GSTIN', 'Place of Supply', 'Rate', 'Taxable Value', 'IGST', 'CGST', 'SGST', 'Cess', 'Invoice Value'],
      keys: ['section', 'date', 'number', 'party', 'gstin', 'place_of_supply', 'rate', 'taxable_value', 'igst', 'cgst', 'sgst', 'cess', 'invoice_value'],
      report: gstr1(gstInputs(), from, to),
    };
  }
  if (path === 'reports/gst/gstr3b') {
    // The return is of one month: a range that crosses months would mix two returns' figures.
    if (!from || !to || from.slice(0, 7) !== to.slice(0, 7)) throw invalid({ date_from: ['GSTR-3B is for one month: choose dates within one month.'] });
    return {
      header: ['Table', 'Description', 'Taxable Value', 'IGST', 'CGST', 'SGST', 'Cess'], keys: ['table', 'description', 'taxable_value', 'igst', 'cgst', 'sgst', 'cess'],
      report: gstr3b(gstInputs(), from, to),
    };
  }
  if (path === 'reports/gst/hsn-summary') {
    return {
      header: ['HSN', 'Description', 'UQC', 'Rate', 'Quantity', 'Taxable Value', 'IGST', 'CGST', 'SGST', 'Cess', 'Total Value'],
      keys: ['hsn', 'description', 'uqc', 'rate', 'quantity', 'taxable_value', 'igst', 'cgst', 'sgst', 'cess', 'total_value'],
      report: hsnSummary(gstInputs(), from, to),
    };
  }
  if (path === 'reports/stock-ledger' && query.get('view') === 'valuation') {
    return {
      header: ['Warehouse', 'Item', 'SKU', 'Opening Qty', 'Opening Value', 'Purchased Qty', 'Purchase Value', 'Sold Qty', 'Closing Qty', 'Average Cost', 'Closing Value'],
      keys: ['warehouse_name', 'item_name', 'sku', 'opening_qty', 'opening_value', 'purchased_qty', 'purchase_value', 'sold_qty', 'closing_qty', 'average_cost', 'closing_value'],
      report: valuation(),
    };
  }
  if (path === 'reports/stock-ledger') {
    const stock = docs('master/warehouses').flatMap((w) => warehouseStock(db, t, Number(w.id)));
    return {
      header: ['Warehouse', 'Item', 'SKU', 'Stock', 'Reorder Level'], keys: ['warehouse_name', 'item_name', 'sku', 'current_stock', 'threshold_qty'],
      report: stockLedger(stock, new Map(docs('master/items').map((i) => [Number(i.id), i])), new Map(docs('master/warehouses').map((w) => [Number(w.id), w]))),
    };
  }
  return null;
}

/** The rows as cells, then the totals row when the report has one. */
const cellsOf = (built: Built): Cell[][] => {
  const cells = built.report.rows.map((r) => built.keys.map((k) => (r[k] ?? null) as Cell));
  const totals = built.report.totals;
  const last = built.report.rows[built.report.rows.length - 1];
  const repeats = last !== undefined && last[built.keys[0]] === totals[built.keys[0]];
  if (Object.keys(totals).length && !repeats) cells.push(built.keys.map((k, i) => (totals[k] ?? (i === 0 ? 'Total' : null)) as Cell));
  return cells;
};

function source(path: string): 'sales' | 'purchase' | 'stock' {
  if (path.includes('stock-ledger')) return 'stock';
  return /purchase|gstr2|tds-payable/.test(path) ? 'purchase' : 'sales';
}

function rows(db: Db, t: number, path: string, query: URLSearchParams, perPage: number): { rows: Cell[][]; page: JsonObject } {
  const src = source(path);
  if (src === 'stock') {
    const all = allDocs(db, t, 'master/warehouses').flatMap((w) => warehouseStock(db, t, Number(w.id))).map((s) => [s.warehouse_id, s.item_id, s.current_stock, s.threshold_qty] as Cell[]);
    const p = pageOf(all, query, perPage);
    return { rows: all, page: { ...p, data: p.data.map(([warehouse_id, item_id, current_stock, threshold_qty]) => ({ warehouse_id, item_id, current_stock, threshold_qty })) } as JsonObject };
  }
  const q = new URLSearchParams(query);
  const partyId = /^reports\/party-ledger\/(\d+)/.exec(path)?.[1];
  if (partyId) q.set('party_id', partyId);
  if (!q.get('per_page')) q.set('per_page', String(perPage));
  const { page } = listDocs(db, t, src === 'purchase' ? 'purchase/invoices' : 'sales/invoices', q, { defaultOrder: 'doc_date ASC, id ASC' });
  const data = page.data.map((d) => ({
    id: d.id, date: d.invoice_date, number: d.invoice_number, party: d.customer_name ?? d.vendor_name ?? 'Walk-in',
    taxable_value: d.sales_value ?? d.purchase_value, tax_amount: d.tax_amount, bill_amount: d.bill_amount,
  }));
  return { rows: data.map((r) => [r.date, r.number, r.party, r.taxable_value, r.tax_amount, r.bill_amount] as Cell[]), page: { ...page, data } as unknown as JsonObject };
}

/** Report data, print HTML and exports (CSV, XLSX, PDF, or 202 for queued ones) under reports/. */
export function reportReply(db: Db, settings: SettingsStore, ctx: RequestContext): Reply {
  const t = tenantOf(ctx);
  const path = ctx.path;
  if (/\/(customers|vendors)$/.test(path)) return ok(partyOptions(db, t, path.endsWith('vendors') ? 'is_vendor' : 'is_customer'));
  const exportMatch = /^(.*)\/export(?:\/(xlsx|pdf))?$/.exec(path);
  if (exportMatch) {
    if (QUEUED_EXPORTS.test(path)) return { status: 202, json: { data: { queued: true }, message: 'Your export will be sent to your email shortly.' } };
    const base = exportMatch[1].replace(/^reports\//, '').replace(/\//g, '-');
    const built = builtReport(db, settings, t, exportMatch[1], ctx.query);
    if (!exportMatch[2] && ctx.query.get('format') === 'json' && built && 'portal' in built.report) {
      return { file: Buffer.from(JSON.stringify(built.report.portal, null, 2)), contentType: 'application/json', fileName: `${base}.json` };
    }
    const { rows: data } = built ? { rows: cellsOf(built) } : rows(db, t, exportMatch[1], new URLSearchParams({ ...Object.fromEntries(ctx.query), per_page: String(EXPORT_LIMIT) }), EXPORT_LIMIT);
    const header = built ? built.header : source(path) === 'stock' ? ['Warehouse', 'Item', 'Stock', 'Reorder Level'] : HEADER;
    if (exportMatch[2] === 'xlsx') {
      return { file: xlsx(base, header, data), contentType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', fileName: `${base}.xlsx` };
    }
    if (exportMatch[2] === 'pdf') {
      return { file: textPdf(base, data.map((r) => r.map((c) => String(c ?? '')).join(' | '))), contentType: 'application/pdf', fileName: `${base}.pdf` };
    }
    return { file: csv(header, data), contentType: 'text/csv; charset=utf-8', fileName: `${base}.csv` };
  }
  if (path.endsWith('/print')) {
    const printed = builtReport(db, settings, t, path.slice(0, -'/print'.length), ctx.query);
    const { rows: data } = printed ? { rows: cellsOf(printed) } : rows(db, t, path.slice(0, -'/print'.length), ctx.query, 500);
    const head = printed ? `<tr>${printed.header.map((h) => `<th>${escapeHtml(h)}</th>`).join('')}</tr>` : '';
    const body = head + data.map((r) => `<tr>${r.map((c) => `<td>${escapeHtml(c)}</td>`).join('')}</tr>`).join('');
    return ok({ html: `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(path)}</title></head><body><table>${body}</table></body></html>` });
  }
  const built = builtReport(db, settings, t, path, ctx.query);
  if (built) return ok({ ...pageOf(built.report.rows, ctx.query), totals: built.report.totals, ...built.report.extra } as JsonObject);
  return ok(rows(db, t, path, ctx.query, 15).page);
}
