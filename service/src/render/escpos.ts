import type { JsonObject } from '../http/context.js';
import { gstDocument } from '../gst/breakdown.js';

/** The service's own ESC/POS rendering of a stored POS invoice, `columns` wide (32 or 48). */
export function receiptEscPos(doc: JsonObject, companyName: string, columns: number): Buffer {
  const out: number[] = [];
  const bytes = (...b: number[]): void => void out.push(...b);
  // Lines are cut to the roll width: a longer line would wrap and break the layout.
  const text = (s: string, width = columns): void => {
    for (const ch of s.slice(0, width)) out.push(ch.charCodeAt(0) & 0xff);
    out.push(0x0a);
  };
  const two = (l: string, r: string): void => {
    const space = columns - r.length;
    text(space <= 0 ? r.slice(0, columns) : l.slice(0, Math.max(0, space - 1)).padEnd(space) + r);
  };
  const amt = (n: unknown): string => (Number(n) || 0).toFixed(2);
  const rule = (): void => text('-'.repeat(columns));
  bytes(0x1b, 0x40, 0x1b, 0x61, 0x01, 0x1b, 0x45, 0x01, 0x1d, 0x21, 0x11);
  text(companyName || 'Sales Receipt', Math.floor(columns / 2));
  bytes(0x1d, 0x21, 0x00, 0x1b, 0x45, 0x00);
  text('Sales Receipt');
  bytes(0x1b, 0x61, 0x00);
  text(`Invoice: ${doc.invoice_number ?? doc.id}`);
  text(`Date: ${doc.invoice_date ?? ''}`);
  text(`Party: ${doc.customer_name ?? 'Walk-in'}`);
  rule();
  for (const l of (doc.items ?? []) as JsonObject[]) {
    text(String(l.item_name ?? 'Item').slice(0, columns));
    two(`  ${l.quantity} x ${amt(l.unit_price)}`, amt(l.amount));
  }
  rule();
  // The lines add down to the total: the tax shown is what was added on top of the rates.
  const g = gstDocument(doc, '', '');
  const onTop = g.total - g.fare - g.round_off - (g.gross - g.discount);
  const p = (n: number): string => (n / 100).toFixed(2);
  two('Sub Total', p(g.gross));
  if (g.discount) two('Discount', p(-g.discount));
  if (onTop) two('Tax', p(onTop));
  if (g.fare) two('Delivery', p(g.fare));
  if (g.round_off) two('Round Off', p(g.round_off));
  bytes(0x1b, 0x45, 0x01, 0x1d, 0x21, 0x01);
  two('TOTAL', amt(doc.bill_amount));
  bytes(0x1d, 0x21, 0x00, 0x1b, 0x45, 0x00);
  if (g.tax) two('GST in this bill', p(g.tax));
  for (const pay of (doc.payment_transactions ?? []) as JsonObject[]) two(String(pay.method ?? 'Payment'), amt(pay.amount));
  bytes(0x1b, 0x61, 0x01);
  text('Thank you! Visit again.');
  bytes(0x0a, 0x0a, 0x0a, 0x1d, 0x56, 0x01);
  return Buffer.from(out);
}
