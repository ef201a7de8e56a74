import type { JsonObject } from '../http/context.js';
import { gstDocument } from '../gst/breakdown.js';

export const escapeHtml = (s: unknown): string =>
  String(s ?? '').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

export const money = (n: unknown): string => {
  const v = Number(n) || 0;
  return `Rs ${v.toLocaleString('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
};

/**
 * Printable HTML of an invoice-like document; "Thermal" is a narrow receipt, anything else a page.
 * The summary adds down to the total: subtotal, less the bill discount, plus the tax charged on top
 * of the rates, fare and round-off; the GST inside the total is stated beside it.
 */
export function documentHtml(doc: JsonObject, companyName: string, title: string, size: string, homeState = ''): string {
  const thermal = size.toLowerCase() === 'thermal';
  const lines = (Array.isArray(doc.items) ? doc.items : []) as JsonObject[];
  const rows = lines
    .map((l, i) => `<tr><td>${i + 1}</td><td>${escapeHtml(l.item_name)}</td><td class="r">${escapeHtml(l.quantity)} ${escapeHtml(l.unit_name)}</td><td class="r">${money(l.unit_price)}</td><td class="r">${money(l.amount)}</td></tr>`)
    .join('');
  const party = doc.customer_name ?? doc.vendor_name ?? 'Walk-in';
  const width = thermal ? 'width:72mm;font-size:11px' : 'width:190mm;font-size:13px';
  const row = (label: string, p: number, bold = false): string =>
    `<tr><td>${bold ? `<b>${label}</b>` : label}</td><td class="r">${bold ? `<b>${money(p / 100)}</b>` : money(p / 100)}</td></tr>`;
  let summary: string;
  if (lines.length) {
    const g = gstDocument(doc, homeState, homeState);
    const onTop = g.total - g.fare - g.round_off - (g.gross - g.discount);
    summary = row('Sub Total', g.gross) + (g.discount ? row('Discount', -g.discount) : '') + (onTop ? row('Tax', onTop) : '')
      + (g.fare ? row('Fare', g.fare) : '') + (g.round_off ? row('Round Off', g.round_off) : '') + row('TOTAL', g.total, true)
      + (g.tax ? row('GST in this bill', g.tax) : '');
  } else {
    summary = `<tr><td><b>TOTAL</b></td><td class="r"><b>${money(doc.bill_amount ?? doc.amount)}</b></td></tr>`;
  }
  return `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(title)} ${escapeHtml(doc.invoice_number ?? doc.id)}</title>
<style>body{font-family:"Courier New",monospace;${width};margin:0 auto}table{width:100%;border-collapse:collapse}td,th{padding:2px 4px;text-align:left}.r{text-align:right}h1{font-size:1.3em;text-align:center;margin:4px 0}.c{text-align:center}hr{border:0;border-top:1px dashed #000}</style></head>
<body><h1>${escapeHtml(companyName || title)}</h1><div class="c">${escapeHtml(title)}</div><hr>
<div>No: ${escapeHtml(doc.invoice_number ?? doc.number ?? doc.id)}</div><div>Date: ${escapeHtml(doc.invoice_date ?? doc.date ?? '')}</div><div>Party: ${escapeHtml(party)}</div><hr>
<table><thead><tr><th>#</th><th>Item</th><th class="r">Qty</th><th class="r">Rate</th><th class="r">Amount</th></tr></thead><tbody>${rows}</tbody></table><hr>
<table>${summary}</table>
<hr><div class="c">Thank you for your business!</div></body></html>`;
}
