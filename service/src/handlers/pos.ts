import type { Db } from '../store/db.js';
import type { Router } from '../http/router.js';
import { ok, tenantOf, type JsonObject, type RequestContext } from '../http/context.js';
import { HttpError, notFound } from '../http/errors.js';
import { findAnswer } from '../http/idempotency.js';
import type { SettingsStore } from '../store/settings.js';
import { allDocs, findDoc, getDoc, insertDoc, listDocs, purgeDoc, softDelete, updateDoc } from '../store/docs.js';
import { composeSalesInvoice, bookSale, unbookSale } from '../invoices/sales.js';
import { findUser } from '../auth/users.js';
import { warehouseStock } from '../store/stock.js';
import { receiptEscPos } from '../render/escpos.js';
import { companyName, printReply } from './printing.js';
import { nameOptions, warehouseOptions } from './refs.js';
import { param } from '../store/list-query.js';

const truthy = (v: string): boolean => v === '1' || v.toLowerCase() === 'true';

const INVOICES = 'sales/invoices';
/** Uninvoiced drafts share the invoices' id space so `sales/pos-invoices/{id}` names one record. */
const DRAFTS = 'sales/pos-drafts';
const id = (ctx: RequestContext): number => Number(ctx.params[0]);

function primaryCategory(db: Db, t: number): JsonObject | null {
  return allDocs(db, t, 'master/price-categories').find((c) => c.is_primary === true) ?? null;
}

function posItems(db: Db, t: number, primary: JsonObject | null, warehouses: JsonObject[]): JsonObject[] {
  const firstWh = Number(warehouses[0]?.id ?? 0);
  // One read of the warehouse's stock, not one query per item: the catalogue may hold 65,000 items.
  const stock = new Map(warehouseStock(db, t, firstWh).map((s) => [Number(s.item_id), Number(s.current_stock)]));
  return allDocs(db, t, 'master/items')
    .filter((i) => i.is_active !== false && i.is_available_on_pos !== false)
    .map((i) => {
      const price = ((i.prices ?? []) as JsonObject[]).find((p) => primary && p.price_category_id === primary.id);
      return {
        id: i.id, name: i.name, sku: i.sku, barcode: i.barcode, units: i.units, default_sales_unit_id: i.default_sales_unit_id,
        unit_id: i.unit_id, unit_name: i.unit_name, sale_price: price?.sale_price ?? i.mrp ?? 0, mrp: i.mrp,
        current_stock: stock.get(Number(i.id)) ?? 0, tax_id: i.tax_id, tax_rate: i.tax_rate,
        is_tax_inclusive: i.is_tax_inclusive, category_id: i.item_category_id, company_id: i.item_company_id,
        is_pos_favourite: i.is_pos_favourite === true, pos_price_warning: !price,
      };
    });
}

/**
 * The POS start-up data. `without_items=1` leaves the catalogue out, for a client that keeps the
 * items itself and reads only their changes from the items list.
 */
function options(db: Db, settings: SettingsStore, t: number, withItems: boolean): JsonObject {
  const primary = primaryCategory(db, t);
  const warehouses = warehouseOptions(db, t);
  const methods = allDocs(db, t, 'master/payment-methods');
  const cash = methods.find((m) => m.type === 'cash' && m.is_system === true) ?? null;
  const defaultId = settings.get(t, 'admin/settings/pos').default_payment_method_id;
  const posDefault = methods.find((m) => m.id === defaultId) ?? null;
  return {
    ...(withItems ? { items: posItems(db, t, primary, warehouses) } : {}),
    categories: allDocs(db, t, 'master/item-categories').map((c) => ({ id: c.id, name: c.name, image_urls: { thumb: null } })),
    companies: nameOptions(db, t, 'master/item-companies'),
    warehouses,
    customers: allDocs(db, t, 'master/parties').filter((p) => p.is_customer === true && p.is_active !== false).map((p) => ({ id: p.id, name: p.name, phone: p.phone })),
    system_cash_payment_method: cash ? { id: cash.id, name: cash.name } : null,
    pos_payment_default: posDefault ? { id: posDefault.id, name: posDefault.name, type: posDefault.type, has_cheque_facility: posDefault.has_cheque_facility === true } : null,
    primary_price_category: primary ? { id: primary.id, name: primary.name } : null,
  };
}

/** What Day Close lists for one uninvoiced draft. */
function draftView(draft: JsonObject): JsonObject {
  const invoice = (draft.pos_draft_data as JsonObject).invoice as JsonObject;
  return { ...draft, customer_name: invoice.customer_name ?? draft.customer_name ?? null };
}

function composeDraft(db: Db, t: number, body: JsonObject, userName: string): JsonObject {
  const preview = composeSalesInvoice(db, t, body, { status: 'draft', pos: true, number: null });
  const pays = (preview.payment_transactions ?? []) as JsonObject[];
  return {
    draft: true, invoice_date: preview.invoice_date, customer_id: preview.customer_id, customer_name: preview.customer_name,
    customer_phone: preview.customer_phone, warehouse_id: preview.warehouse_id, bill_amount: preview.bill_amount,
    items_count: (preview.items as JsonObject[]).length, line_items: preview.items, payment_summary: pays.map((p) => ({ name: p.method, amount: p.amount })),
    created_by: userName, pos_draft_data: { invoice: body },
  } as JsonObject;
}

/** Books a POS sale and answers with the invoice number as text in `invoice_id`. */
function createInvoice(db: Db, settings: SettingsStore, t: number, body: JsonObject, userId: number, extra: JsonObject = {}): JsonObject {
  const inv = composeSalesInvoice(db, t, body, { status: 'ACTIVE', pos: true });
  bookSale(db, t, settings, inv);
  const saved = insertDoc(db, t, INVOICES, { ...inv, created_by: userId, ...extra });
  return { ...saved, invoice_id: String(saved.invoice_number) };
}

export function registerPos(router: Router, db: Db, settings: SettingsStore): void {
  const userName = (ctx: RequestContext): string => findUser(db, ctx.session!.userId)?.name ?? '';
  const draftOf = (ctx: RequestContext): JsonObject => {
    const d = findDoc(db, tenantOf(ctx), DRAFTS, id(ctx));
    if (!d) throw notFound('Draft');
    return d;
  };
  const posInvoice = (ctx: RequestContext): JsonObject => getDoc(db, tenantOf(ctx), INVOICES, id(ctx));
  router
    .add('GET', 'sales/pos-invoices/options', (ctx) => ok(options(db, settings, tenantOf(ctx), !truthy(param(ctx.query, 'without_items') ?? '0'))))
    .add('GET', 'sales/pos-invoices/drafts', (ctx) => {
      const { page } = listDocs(db, tenantOf(ctx), DRAFTS, ctx.query, { defaultPerPage: 50 });
      return ok({ ...page, data: page.data.map(draftView) });
    })
    // Whether a sale sent under this key was booked: a device whose upload got no answer asks
    // before it throws its own copy away.
    .add('GET', 'sales/pos-invoices/by-key/:s', (ctx) => {
      const stored = findAnswer(db, tenantOf(ctx), ctx.params[0], 'POST', 'sales/pos-invoices');
      if (!stored) return ok({ booked: false, invoice_id: null, draft_id: null });
      const data = (JSON.parse(stored.body) as { data?: JsonObject }).data ?? {};
      const draftId = typeof data.draft_id === 'number' ? data.draft_id : null;
      let invoiceId = data.invoice_id ?? null;
      if (invoiceId === null && draftId !== null) {
        const { page } = listDocs(db, tenantOf(ctx), INVOICES, new URLSearchParams('per_page=1'), {
          extraWhere: ["json_extract(body, '$.converted_from_draft_id') = ?"], extraArgs: [draftId],
        });
        invoiceId = page.data[0] ? String(page.data[0].invoice_number) : null;
      }
      return ok({ booked: true, invoice_id: invoiceId, draft_id: draftId });
    })
    .add('GET', 'sales/pos-invoices', (ctx) => {
      const { page } = listDocs(db, tenantOf(ctx), INVOICES, ctx.query, { defaultOrder: 'doc_date DESC, id DESC', extraWhere: ["json_extract(body, '$.is_pos') = 1"] });
      return ok(page);
    })
    .add('POST', 'sales/pos-invoices', (ctx) => {
      const t = tenantOf(ctx);
      if (ctx.body.draft === true) {
        const saved = insertDoc(db, t, DRAFTS, composeDraft(db, t, ctx.body, userName(ctx)), { sequence: INVOICES });
        return ok({ ...draftView(saved), invoice_id: null, draft_id: saved.id }, 201);
      }
      return ok(createInvoice(db, settings, t, ctx.body, ctx.session!.userId), 201);
    })
    .add('POST', 'sales/pos-invoices/:n/convert', (ctx) => {
      const t = tenantOf(ctx);
      const draft = draftOf(ctx);
      const body = { ...((draft.pos_draft_data as JsonObject).invoice as JsonObject), draft: false };
      // The invoice remembers its draft, so a device that queued the draft can learn its number.
      const invoice = createInvoice(db, settings, t, body, ctx.session!.userId, { converted_from_draft_id: draft.id });
      purgeDoc(db, t, DRAFTS, id(ctx));
      return ok({ ...invoice, converted_from_draft_id: draft.id });
    })
    .add('GET', 'sales/pos-invoices/:n/draft', (ctx) => ok(draftView(draftOf(ctx))))
    .add('PUT', 'sales/pos-invoices/:n/draft', (ctx) => {
      const t = tenantOf(ctx);
      draftOf(ctx);
      return ok(draftView(updateDoc(db, t, DRAFTS, id(ctx), composeDraft(db, t, ctx.body, userName(ctx)))));
    })
    .add('GET', 'sales/pos-invoices/:n', (ctx) => ok(posInvoice(ctx)))
    .add('PUT', 'sales/pos-invoices/:n', (ctx) => {
      const t = tenantOf(ctx);
      const old = posInvoice(ctx);
      const inv = composeSalesInvoice(db, t, ctx.body, { status: 'ACTIVE', pos: true, number: String(old.invoice_number) });
      unbookSale(db, t, old);
      bookSale(db, t, settings, inv);
      const saved = updateDoc(db, t, INVOICES, id(ctx), inv);
      return ok({ ...saved, invoice_id: String(saved.invoice_number) });
    })
    .add('DELETE', 'sales/pos-invoices/:n', (ctx) => {
      const t = tenantOf(ctx);
      if (findDoc(db, t, DRAFTS, id(ctx))) {
        purgeDoc(db, t, DRAFTS, id(ctx));
        return ok({ id: id(ctx), deleted: true });
      }
      const old = posInvoice(ctx);
      if (old.is_pos !== true) throw new HttpError(404, 'POS invoice not found.');
      unbookSale(db, t, old);
      softDelete(db, t, INVOICES, id(ctx));
      return ok({ id: id(ctx), deleted: true });
    })
    .add('GET', 'sales/pos-invoices/:n/escpos', (ctx) => {
      const width = Number(ctx.query.get('width') ?? 48) === 32 ? 32 : 48;
      const bytes = receiptEscPos(posInvoice(ctx), companyName(settings, tenantOf(ctx)), width);
      return ok({ escpos: bytes.toString('base64'), width });
    })
    .add('GET', 'sales/pos-invoices/:n/print', (ctx) => printReply({ db, settings, tenantId: tenantOf(ctx) }, posInvoice(ctx), 'Sales Receipt', ctx.query.get('size') ?? 'Thermal', 'sale'))
    .add('GET', 'sales/pos/context', () => ok({ schedule: { enforced: false, can_bypass: true, current_window: null }, active_shift: null }));
}
