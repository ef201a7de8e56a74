import type { Db } from '../store/db.js';
import { ok, tenantOf, type JsonObject, type Reply, type RequestContext } from '../http/context.js';
import { allDocs, listDocs } from '../store/docs.js';
import { pageOf } from '../store/paginate.js';
import { warehouseStock } from '../store/stock.js';
import { csv, xlsx, type Cell } from '../render/tables.js';
import { textPdf } from '../render/pdf.js';
import { escapeHtml } from '../render/html.js';
import { partyOptions } from './refs.js';

const HEADER = ['Date', 'Number', 'Party', 'Taxable Value', 'Tax', 'Bill Amount'];
const EXPORT_LIMIT = 10_000;
/** Annual returns are too heavy to build inline: their exports are queued and e-mailed. */
const QUEUED_EXPORTS = /^reports\/gst\/gstr9\/export/;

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
export function reportReply(db: Db, ctx: RequestContext): Reply {
  const t = tenantOf(ctx);
  const path = ctx.path;
  if (/\/(customers|vendors)$/.test(path)) return ok(partyOptions(db, t, path.endsWith('vendors') ? 'is_vendor' : 'is_customer'));
  const exportMatch = /^(.*)\/export(?:\/(xlsx|pdf))?$/.exec(path);
  if (exportMatch) {
    if (QUEUED_EXPORTS.test(path)) return { status: 202, json: { data: { queued: true }, message: 'Your export will be sent to your email shortly.' } };
    const base = exportMatch[1].replace(/^reports\//, '').replace(/\//g, '-');
    const { rows: data } = rows(db, t, exportMatch[1], new URLSearchParams({ ...Object.fromEntries(ctx.query), per_page: String(EXPORT_LIMIT) }), EXPORT_LIMIT);
    const header = source(path) === 'stock' ? ['Warehouse', 'Item', 'Stock', 'Reorder Level'] : HEADER;
    if (exportMatch[2] === 'xlsx') {
      return { file: xlsx(base, header, data), contentType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', fileName: `${base}.xlsx` };
    }
    if (exportMatch[2] === 'pdf') {
      return { file: textPdf(base, data.map((r) => r.map((c) => String(c ?? '')).join(' | '))), contentType: 'application/pdf', fileName: `${base}.pdf` };
    }
    return { file: csv(header, data), contentType: 'text/csv; charset=utf-8', fileName: `${base}.csv` };
  }
  if (path.endsWith('/print')) {
    const { rows: data } = rows(db, t, path.slice(0, -'/print'.length), ctx.query, 500);
    const body = data.map((r) => `<tr>${r.map((c) => `<td>${escapeHtml(c)}</td>`).join('')}</tr>`).join('');
    return ok({ html: `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(path)}</title></head><body><table>${body}</table></body></html>` });
  }
  return ok(rows(db, t, path, ctx.query, 15).page);
}
