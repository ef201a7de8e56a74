import type { Db } from '../store/db.js';
import type { JsonObject, Reply } from '../http/context.js';
import { ok } from '../http/context.js';
import { HttpError } from '../http/errors.js';
import type { SettingsStore } from '../store/settings.js';
import { findDoc } from '../store/docs.js';
import { documentHtml } from '../render/html.js';
import { textPdf } from '../render/pdf.js';
import { gstDocument, partyState } from '../gst/breakdown.js';
import { taxInvoiceHtml, taxInvoiceLines, type PrintParty, type TaxInvoiceModel } from '../render/tax-invoice.js';

export const companyName = (settings: SettingsStore, tenantId: number): string =>
  String(settings.get(tenantId, 'admin/settings/company').name ?? '');

/** The business's own state: the tax settings' state code, else the company's. */
export function homeStateOf(settings: SettingsStore, tenantId: number): string {
  const tax = String(settings.get(tenantId, 'admin/settings/tax').state_code ?? '');
  return tax || String(settings.get(tenantId, 'admin/settings/company').state_code ?? '');
}

const text = (v: unknown): string => (typeof v === 'string' ? v : v === null || v === undefined ? '' : String(v));

function companyParty(settings: SettingsStore, tenantId: number): PrintParty {
  const c = settings.get(tenantId, 'admin/settings/company');
  const tax = settings.get(tenantId, 'admin/settings/tax');
  const cityLine = [text(c.city), text(c.pincode)].filter(Boolean).join(' - ');
  return {
    name: text(c.business_name) || text(c.name), address: [text(c.address), cityLine],
    gstin: text(c.gstin) || text(tax.gstin) || null, state: homeStateOf(settings, tenantId), phone: text(c.phone) || null,
  };
}

function partyOf(db: Db, tenantId: number, id: unknown, fallbackName: unknown): { party: PrintParty; state: string } {
  const p = id === null || id === undefined ? null : findDoc(db, tenantId, 'master/parties', Number(id));
  const state = partyState(p);
  return { party: { name: text(p?.name) || text(fallbackName) || 'Walk-in Customer', address: [text(p?.address), text(p?.city)], gstin: text(p?.gstin) || null, state, phone: text(p?.phone) || null }, state };
}

/** The print templates of a sales invoice: which of the GST copies the page is marked as. */
export const SALE_TEMPLATES: Readonly<Record<string, string>> = {
  original: 'Original for Recipient',
  duplicate: 'Duplicate for Transporter',
  triplicate: 'Triplicate for Supplier',
};

/** The copy line of a template slug (none: the original); an unknown slug is refused. */
export function saleCopyOf(slug: string | null): string {
  if (!slug) return SALE_TEMPLATES.original;
  const copy = SALE_TEMPLATES[slug];
  if (!copy) throw new HttpError(422, `Unknown print template "${slug}".`, { slug: [`Choose one of ${Object.keys(SALE_TEMPLATES).join(', ')}.`] });
  return copy;
}

/** A sales invoice (or POS bill) or a purchase bill as its tax invoice model. */
export function taxInvoiceModel(db: Db, settings: SettingsStore, tenantId: number, doc: JsonObject, kind: 'sale' | 'purchase', slug: string | null = null): TaxInvoiceModel {
  const home = homeStateOf(settings, tenantId);
  const us = companyParty(settings, tenantId);
  const number = text(doc.invoice_number) || `Draft ${text(doc.id)}`;
  if (kind === 'purchase') {
    const { party, state } = partyOf(db, tenantId, doc.vendor_id, doc.vendor_name);
    // Goods come to us: the supply is into our state; the supplier's state decides IGST or CGST + SGST.
    const g = gstDocument(doc, home, state || home);
    return { title: 'Purchase Bill', copy: null, supplier: party, recipient: us, numberLabel: 'Bill No', number: text(doc.bill_number) || number, date: text(doc.bill_date ?? doc.invoice_date), gst: { ...g, place: home } };
  }
  const { party, state } = partyOf(db, tenantId, doc.customer_id, doc.customer_name);
  if (!party.state && !doc.customer_id) party.state = home;
  return { title: 'Tax Invoice', copy: saleCopyOf(slug), supplier: us, recipient: party, numberLabel: 'Invoice No', number, date: text(doc.invoice_date), gst: gstDocument(doc, home, state || home) };
}

export interface PrintContext {
  db: Db;
  settings: SettingsStore;
  tenantId: number;
}

/** `{ data: { html } }` for a print request: a tax invoice on a page, a receipt on a thermal roll. */
export function printReply(c: PrintContext, doc: JsonObject, title: string, size: string | null, kind?: 'sale' | 'purchase', slug: string | null = null): Reply {
  const paper = size ?? 'A4';
  const home = homeStateOf(c.settings, c.tenantId);
  if (kind && paper.toLowerCase() !== 'thermal') return ok({ html: taxInvoiceHtml(taxInvoiceModel(c.db, c.settings, c.tenantId, doc, kind, slug), paper) });
  return ok({ html: documentHtml(doc, companyName(c.settings, c.tenantId), title, paper, home) });
}

export function pdfReply(c: PrintContext, doc: JsonObject, kind: 'sale' | 'purchase', slug: string | null = null): Reply {
  const model = taxInvoiceModel(c.db, c.settings, c.tenantId, doc, kind, slug);
  const name = String(doc.invoice_number ?? doc.id).replace(/[^A-Za-z0-9-]+/g, '-');
  return { file: textPdf(model.supplier.name, taxInvoiceLines(model)), contentType: 'application/pdf', fileName: `${name}.pdf`, inline: true };
}
