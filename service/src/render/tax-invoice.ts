import type { GstDocument, GstLine } from '../gst/breakdown.js';
import { placeLabel } from '../gst/breakdown.js';
import { indianAmount } from '../gst/paisa.js';
import { amountInWords } from '../gst/words.js';
import { stateName } from '../parties/gst-states.js';
import { escapeHtml } from './html.js';

export interface PrintParty {
  name: string;
  address: string[];
  gstin: string | null;
  state: string;
  phone?: string | null;
}

/** Everything a tax invoice (or a purchase bill) prints; figures in paise. */
export interface TaxInvoiceModel {
  title: string;
  /** "Original for Recipient" on a sales invoice; none on our own record of a purchase. */
  copy: string | null;
  supplier: PrintParty;
  recipient: PrintParty;
  /** "Invoice No" or "Bill No". */
  numberLabel: string;
  number: string;
  date: string;
  gst: GstDocument;
}

/** "2026-04-05" → "05/04/2026". */
export const dayMonthYear = (day: string): string => (/^\d{4}-\d{2}-\d{2}/.test(day) ? `${day.slice(8, 10)}/${day.slice(5, 7)}/${day.slice(0, 4)}` : day);

const rs = (p: number): string => indianAmount(p);
const qty = (q: number): string => (Number.isInteger(q) ? String(q) : q.toFixed(3).replace(/0+$/, ''));
const pct = (r: number): string => `${Number.isInteger(r) ? r : r.toFixed(2).replace(/0+$/, '')}%`;
const stateText = (code: string): string => (stateName(code) ? `${stateName(code)} (${code})` : code || '—');

/** The summary under the lines, each step an amount, so that they add down to the grand total. */
export function summaryRows(g: GstDocument): Array<[string, number]> {
  const included = g.gross - g.discount - g.taxable;
  const rows: Array<[string, number]> = [['Amount', g.gross]];
  if (g.discount) rows.push(['Less: Bill Discount', -g.discount]);
  if (included) rows.push(['Less: GST included in rates', -included]);
  rows.push(['Taxable Value', g.taxable]);
  if (g.inter) rows.push(['Add: IGST', g.igst]);
  else rows.push(['Add: CGST', g.cgst], ['Add: SGST', g.sgst]);
  if (g.fare) rows.push(['Add: Fare', g.fare]);
  if (g.round_off) rows.push(['Round Off', g.round_off]);
  rows.push(['Grand Total', g.total]);
  return rows;
}

function partyHtml(label: string, p: PrintParty, unregistered: boolean): string {
  return `<div class="party"><div class="label">${escapeHtml(label)}</div><div class="name">${escapeHtml(p.name)}</div>`
    + p.address.filter(Boolean).map((a) => `<div>${escapeHtml(a)}</div>`).join('')
    + `<div>GSTIN: ${escapeHtml(p.gstin || (unregistered ? 'Unregistered' : '—'))}</div><div>State: ${escapeHtml(stateText(p.state))}</div>`
    + (p.phone ? `<div>Phone: ${escapeHtml(p.phone)}</div>` : '') + '</div>';
}

function lineCells(l: GstLine, i: number, inter: boolean): string {
  const tax = inter
    ? `<td class="r">${pct(l.tax_rate)}</td><td class="r">${rs(l.igst)}</td>`
    : `<td class="r">${pct(l.tax_rate / 2)}</td><td class="r">${rs(l.cgst)}</td><td class="r">${pct(l.tax_rate / 2)}</td><td class="r">${rs(l.sgst)}</td>`;
  return `<tr><td>${i + 1}</td><td>${escapeHtml(l.item_name)}</td><td>${escapeHtml(l.hsn || '—')}</td><td class="r">${qty(l.quantity)} ${escapeHtml(l.unit)}</td>`
    + `<td class="r">${rs(l.rate)}${l.inclusive && l.tax_rate ? '*' : ''}</td><td class="r">${rs(l.gross)}</td><td class="r">${rs(l.discount)}</td><td class="r">${rs(l.taxable)}</td>${tax}<td class="r">${rs(l.taxable + l.tax)}</td></tr>`;
}

/** The printable HTML of a tax invoice on an A4 or A5 page. */
export function taxInvoiceHtml(m: TaxInvoiceModel, size: string): string {
  const g = m.gst;
  const width = size.toUpperCase() === 'A5' ? 'width:138mm;font-size:9px' : 'width:190mm;font-size:11px';
  const taxHead = g.inter ? '<th class="r">IGST %</th><th class="r">IGST</th>' : '<th class="r">CGST %</th><th class="r">CGST</th><th class="r">SGST %</th><th class="r">SGST</th>';
  const taxTotals = g.inter ? `<td></td><td class="r">${rs(g.igst)}</td>` : `<td></td><td class="r">${rs(g.cgst)}</td><td></td><td class="r">${rs(g.sgst)}</td>`;
  const inclusive = g.lines.some((l) => l.inclusive && l.tax_rate);
  const summary = summaryRows(g).map(([label, p]) => `<tr${label === 'Grand Total' ? ' class="grand"' : ''}><td>${escapeHtml(label)}</td><td class="r">${rs(p)}</td></tr>`).join('');
  return `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(m.title)} ${escapeHtml(m.number)}</title>
<style>body{font-family:Arial,Helvetica,sans-serif;${width};margin:0 auto;color:#000}table{width:100%;border-collapse:collapse}th,td{border:1px solid #000;padding:2px 4px;text-align:left;vertical-align:top}.r{text-align:right}
.head{display:flex;justify-content:space-between;align-items:baseline}h1{font-size:1.5em;margin:4px 0}.copy{font-style:italic}.parties{display:flex;gap:8px;margin:6px 0}.party{flex:1;border:1px solid #000;padding:4px}.label{font-weight:bold;text-transform:uppercase;font-size:.85em}.name{font-weight:bold}
.meta td{border:0;padding:1px 4px}.sum{width:50%;margin-left:auto;margin-top:6px}.grand td{font-weight:bold}.words{margin-top:6px}.sign{margin-top:24px;text-align:right}.note{font-size:.85em}tfoot td{font-weight:bold}</style></head>
<body><div class="head"><h1>${escapeHtml(m.title)}</h1>${m.copy ? `<span class="copy">${escapeHtml(m.copy)}</span>` : ''}</div>
<table class="meta"><tr><td>${escapeHtml(m.numberLabel)}: <b>${escapeHtml(m.number)}</b></td><td>Date: <b>${escapeHtml(dayMonthYear(m.date))}</b></td><td>Place of Supply: <b>${escapeHtml(placeLabel(g.place))}</b></td></tr></table>
<div class="parties">${partyHtml('Supplier', m.supplier, false)}${partyHtml('Recipient', m.recipient, true)}</div>
<table class="lines"><thead><tr><th>#</th><th>Item</th><th>HSN/SAC</th><th class="r">Qty</th><th class="r">Rate</th><th class="r">Amount</th><th class="r">Discount</th><th class="r">Taxable Value</th>${taxHead}<th class="r">Total</th></tr></thead>
<tbody>${g.lines.map((l, i) => lineCells(l, i, g.inter)).join('')}</tbody>
<tfoot><tr><td></td><td>Total</td><td></td><td></td><td></td><td class="r">${rs(g.gross)}</td><td class="r">${rs(g.discount)}</td><td class="r">${rs(g.taxable)}</td>${taxTotals}<td class="r">${rs(g.taxable + g.cgst + g.sgst + g.igst)}</td></tr></tfoot></table>
${inclusive ? '<div class="note">* rate includes GST; the tax is taken out of it.</div>' : ''}
<table class="sum">${summary}</table>
<div class="words">Amount in words: <b>${escapeHtml(amountInWords(g.total))}</b></div>
<div class="sign">For ${escapeHtml(m.supplier.name)}<br><br><br>Authorised Signatory</div>
</body></html>`;
}

/** The same invoice as monospaced lines for the PDF (two rows per item to fit the page). */
export function taxInvoiceLines(m: TaxInvoiceModel): string[] {
  const g = m.gst;
  const W = 92;
  const pad = (l: string, r: string): string => `${l.slice(0, Math.max(0, W - r.length - 1)).padEnd(W - r.length)}${r}`;
  const party = (label: string, p: PrintParty, unregistered: boolean): string[] => [
    `${label}: ${p.name}`, ...p.address.filter(Boolean).map((a) => `  ${a}`),
    `  GSTIN: ${p.gstin || (unregistered ? 'Unregistered' : '-')}   State: ${stateText(p.state)}`,
  ];
  const out = [
    pad(m.title.toUpperCase(), m.copy ?? ''),
    `${m.numberLabel}: ${m.number}   Date: ${dayMonthYear(m.date)}   Place of Supply: ${placeLabel(g.place)}`,
    ...party('Supplier', m.supplier, false),
    ...party('Recipient', m.recipient, true),
    '-'.repeat(W),
    `${'#'.padEnd(3)}${'Item'.padEnd(34)}${'HSN/SAC'.padEnd(10)}${'Qty'.padStart(12)}${'Rate'.padStart(15)}${'Amount'.padStart(18)}`,
    `${''.padEnd(3)}${'Discount'.padStart(14)}${'Taxable'.padStart(16)}${(g.inter ? 'IGST' : 'CGST').padStart(22)}${(g.inter ? '' : 'SGST').padStart(20)}${'Total'.padStart(17)}`,
    '-'.repeat(W),
  ];
  g.lines.forEach((l, i) => {
    const heads = g.inter ? [`${pct(l.tax_rate)} ${rs(l.igst)}`, ''] : [`${pct(l.tax_rate / 2)} ${rs(l.cgst)}`, `${pct(l.tax_rate / 2)} ${rs(l.sgst)}`];
    out.push(`${String(i + 1).padEnd(3)}${l.item_name.slice(0, 33).padEnd(34)}${(l.hsn || '-').padEnd(10)}${`${qty(l.quantity)} ${l.unit}`.padStart(12)}${`${rs(l.rate)}${l.inclusive && l.tax_rate ? '*' : ''}`.padStart(15)}${rs(l.gross).padStart(18)}`);
    out.push(`${''.padEnd(3)}${rs(l.discount).padStart(14)}${rs(l.taxable).padStart(16)}${heads[0].padStart(22)}${heads[1].padStart(20)}${rs(l.taxable + l.tax).padStart(17)}`);
  });
  out.push('-'.repeat(W));
  if (g.lines.some((l) => l.inclusive && l.tax_rate)) out.push('* rate includes GST; the tax is taken out of it.');
  for (const [label, p] of summaryRows(g)) out.push(pad(`${''.padEnd(50)}${label}`, rs(p)));
  out.push('', `Amount in words: ${amountInWords(g.total)}`, '', pad('', `For ${m.supplier.name}`), '', pad('', 'Authorised Signatory'));
  return out;
}
