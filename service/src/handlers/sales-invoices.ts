import type { Db } from '../store/db.js';
import type { Router } from '../http/router.js';
import { ok, tenantOf, type JsonObject, type RequestContext } from '../http/context.js';
import { HttpError } from '../http/errors.js';
import type { SettingsStore } from '../store/settings.js';
import { getDoc, insertDoc, listDocs, softDelete, updateDoc } from '../store/docs.js';
import { composeSalesInvoice, bookSale, unbookSale } from '../invoices/sales.js';
import { nextNumber } from '../invoices/numbering.js';
import { invoiceAggregate } from './aggregate.js';
import { partyOptions, warehouseOptions } from './refs.js';
import { pdfReply, printReply } from './printing.js';

const R = 'sales/invoices';
const id = (ctx: RequestContext): number => Number(ctx.params[0]);

/** Fields a copy keeps: the header, payment method, discount, fare and lines. */
export function copyData(doc: JsonObject): JsonObject {
  const drop = new Set(['id', 'invoice_number', 'status', 'created_at', 'updated_at', 'deleted_at', 'payment_transactions', 'receipt_amount', 'is_cheque', 'reference_no', 'tcs_section', 'tcs_rate', 'tcs_amount']);
  const out = Object.fromEntries(Object.entries(doc).filter(([k]) => !drop.has(k))) as JsonObject;
  out.items = ((doc.items ?? []) as JsonObject[]).map((l) => ({ ...l, quantity: Math.abs(Number(l.quantity)) }));
  out.copied_from_id = doc.id;
  return out;
}

export function registerSalesInvoices(router: Router, db: Db, settings: SettingsStore): void {
  const live = (ctx: RequestContext): JsonObject => getDoc(db, tenantOf(ctx), R, id(ctx));
  router
    .add('GET', R, (ctx) => {
      const t = tenantOf(ctx);
      const { page, sql, args } = listDocs(db, t, R, ctx.query, { defaultOrder: 'doc_date DESC, id DESC' });
      return { json: { data: page, aggregate: invoiceAggregate(db, sql, args, 'sales_value') } };
    })
    .add('GET', `${R}/options`, (ctx) => ok({ customers: partyOptions(db, tenantOf(ctx), 'is_customer'), warehouses: warehouseOptions(db, tenantOf(ctx)) }))
    .add('POST', R, (ctx) => {
      const t = tenantOf(ctx);
      const inv = composeSalesInvoice(db, t, ctx.body, { status: 'ACTIVE', pos: false });
      bookSale(db, t, settings, inv);
      return ok(insertDoc(db, t, R, { ...inv, created_by: ctx.session!.userId }), 201);
    })
    .add('POST', `${R}/drafts`, (ctx) => {
      const t = tenantOf(ctx);
      return ok(insertDoc(db, t, R, { ...composeSalesInvoice(db, t, ctx.body, { status: 'draft', pos: false }), created_by: ctx.session!.userId }), 201);
    })
    .add('GET', `${R}/:n`, (ctx) => ok(live(ctx)))
    .add('PUT', `${R}/:n`, (ctx) => {
      const t = tenantOf(ctx);
      const old = live(ctx);
      const status = old.status === 'draft' ? 'draft' : 'ACTIVE';
      const inv = composeSalesInvoice(db, t, ctx.body, { status, pos: old.is_pos === true, number: old.invoice_number as string | null });
      if (status === 'ACTIVE') {
        unbookSale(db, t, old);
        bookSale(db, t, settings, inv);
      }
      return ok(updateDoc(db, t, R, id(ctx), inv));
    })
    .add('POST', `${R}/:n/finalize`, (ctx) => {
      const t = tenantOf(ctx);
      const old = live(ctx);
      if (old.status !== 'draft') throw new HttpError(422, 'Only a draft can be finalized.', { status: ['The invoice is already final.'] });
      const inv = composeSalesInvoice(db, t, { ...old, ...ctx.body, items: old.items }, { status: 'ACTIVE', pos: false, number: nextNumber(db, t, 'INV', String(old.invoice_date)) });
      bookSale(db, t, settings, inv);
      return ok(updateDoc(db, t, R, id(ctx), inv));
    })
    .add('DELETE', `${R}/:n`, (ctx) => {
      const t = tenantOf(ctx);
      const old = live(ctx);
      if (old.status === 'ACTIVE') unbookSale(db, t, old);
      softDelete(db, t, R, id(ctx), typeof ctx.body.remarks === 'string' ? { delete_remarks: ctx.body.remarks } : {});
      return ok({ id: id(ctx), deleted: true });
    })
    .add('GET', `${R}/:n/copy-data`, (ctx) => ok(copyData(live(ctx))))
    .add('GET', `${R}/:n/print`, (ctx) => printReply({ db, settings, tenantId: tenantOf(ctx) }, live(ctx), 'Tax Invoice', ctx.query.get('size'), 'sale', ctx.query.get('slug')))
    .add('GET', `${R}/:n/print-pdf`, (ctx) => pdfReply({ db, settings, tenantId: tenantOf(ctx) }, live(ctx), 'sale', ctx.query.get('slug')))
    .add('PATCH', `${R}/:n/dispatch`, (ctx) => ok(updateDoc(db, tenantOf(ctx), R, id(ctx), { dispatch: ctx.body })))
    .add('POST', `${R}/:n/dispatch`, (ctx) => ok(updateDoc(db, tenantOf(ctx), R, id(ctx), { dispatch: ctx.body })))
    .add('GET', 'sales/fulfillment-preference', (ctx) => {
      const party = Number(ctx.query.get('party_id'));
      const doc = Number.isFinite(party) && party > 0 ? getDoc(db, tenantOf(ctx), 'master/parties', party) : null;
      return ok({ party_id: doc?.id ?? null, dispatch_type: doc?.fulfillment_preference ?? 'store_pickup' });
    });
}
