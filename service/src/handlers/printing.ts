import type { Db } from '../store/db.js';
import type { JsonObject, Reply } from '../http/context.js';
import { ok } from '../http/context.js';
import type { SettingsStore } from '../store/settings.js';
import { documentHtml, money } from '../render/html.js';
import { textPdf } from '../render/pdf.js';

export const companyName = (settings: SettingsStore, tenantId: number): string =>
  String(settings.get(tenantId, 'admin/settings/company').name ?? '');

/** `{ data: { html } }` for a print request of a document. */
export function printReply(settings: SettingsStore, tenantId: number, doc: JsonObject, title: string, size: string | null): Reply {
  return ok({ html: documentHtml(doc, companyName(settings, tenantId), title, size ?? 'A4') });
}

export function pdfReply(settings: SettingsStore, tenantId: number, doc: JsonObject, title: string): Reply {
  const lines = [
    companyName(settings, tenantId),
    `No: ${doc.invoice_number ?? doc.id}    Date: ${doc.invoice_date ?? ''}`,
    `Party: ${doc.customer_name ?? doc.vendor_name ?? 'Walk-in'}`,
    '-'.repeat(90),
    ...((doc.items ?? []) as JsonObject[]).map(
      (l, i) => `${String(i + 1).padStart(3)} ${String(l.item_name).slice(0, 40).padEnd(40)} ${String(l.quantity).padStart(6)} ${String(l.unit_name ?? '').padEnd(4)} ${money(l.unit_price).padStart(14)} ${money(l.amount).padStart(16)}`,
    ),
    '-'.repeat(90),
    `Sub Total ${money(doc.sales_value ?? doc.purchase_value)}   Tax ${money(doc.tax_amount)}   Total ${money(doc.bill_amount)}`,
  ];
  const name = String(doc.invoice_number ?? doc.id).replace(/[^A-Za-z0-9-]+/g, '-');
  return { file: textPdf(title, lines), contentType: 'application/pdf', fileName: `${name}.pdf`, inline: true };
}

export type DocLookup = (db: Db, tenantId: number, id: number) => JsonObject;
