import type { JsonObject } from '../http/context.js';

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
  two('Sub Total', amt(doc.sales_value));
  if (Number(doc.tax_amount) > 0) two('Tax', amt(doc.tax_amount));
  if (Number(doc.round_off) !== 0) two('Round Off', amt(doc.round_off));
  bytes(0x1b, 0x45, 0x01, 0x1d, 0x21, 0x01);
  two('TOTAL', amt(doc.bill_amount));
  bytes(0x1d, 0x21, 0x00, 0x1b, 0x45, 0x00);
  for (const p of (doc.payment_transactions ?? []) as JsonObject[]) two(String(p.method ?? 'Payment'), amt(p.amount));
  bytes(0x1b, 0x61, 0x01);
  text('Thank you! Visit again.');
  bytes(0x0a, 0x0a, 0x0a, 0x1d, 0x56, 0x01);
  return Buffer.from(out);
}
