import type { Db } from '../store/db.js';
import type { Router } from '../http/router.js';
import { ok, tenantOf, type JsonObject, type RequestContext } from '../http/context.js';
import type { SettingsStore } from '../store/settings.js';
import { getDoc, insertDoc, listDocs, softDelete, updateDoc } from '../store/docs.js';
import { composePurchaseInvoice, receiveStock } from '../invoices/purchase.js';
import { invoiceAggregate } from './aggregate.js';
import { partyOptions, warehouseOptions } from './refs.js';
import { printReply } from './printing.js';
import { copyData } from './sales-invoices.js';

const R = 'purchase/invoices';
const id = (ctx: RequestContext): number => Number(ctx.params[0]);

export function registerPurchaseInvoices(router: Router, db: Db, settings: SettingsStore): void {
  const live = (ctx: RequestContext): JsonObject => getDoc(db, tenantOf(ctx), R, id(ctx));
  router
    .add('GET', R, (ctx) => {
      const { page, sql, args } = listDocs(db, tenantOf(ctx), R, ctx.query, { defaultOrder: 'doc_date DESC, id DESC' });
      return { json: { data: page, aggregate: invoiceAggregate(db, sql, args, 'purchase_value') } };
    })
    .add('GET', `${R}/options`, (ctx) => {
      const vendors = partyOptions(db, tenantOf(ctx), 'is_vendor');
      return ok({ suppliers: vendors, vendors, warehouses: warehouseOptions(db, tenantOf(ctx)) });
    })
    .add('POST', R, (ctx) => {
      const t = tenantOf(ctx);
      const bill = composePurchaseInvoice(db, t, ctx.body, null);
      receiveStock(db, t, bill, 1);
      return ok(insertDoc(db, t, R, { ...bill, created_by: ctx.session!.userId }), 201);
    })
    .add('GET', `${R}/:n`, (ctx) => ok(live(ctx)))
    .add('PUT', `${R}/:n`, (ctx) => {
      const t = tenantOf(ctx);
      const old = live(ctx);
      const bill = composePurchaseInvoice(db, t, ctx.body, old.invoice_number as string);
      receiveStock(db, t, old, -1);
      receiveStock(db, t, bill, 1);
      return ok(updateDoc(db, t, R, id(ctx), bill));
    })
    .add('DELETE', `${R}/:n`, (ctx) => {
      const t = tenantOf(ctx);
      receiveStock(db, t, live(ctx), -1);
      softDelete(db, t, R, id(ctx), typeof ctx.body.remarks === 'string' ? { delete_remarks: ctx.body.remarks } : {});
      return ok({ id: id(ctx), deleted: true });
    })
    .add('GET', `${R}/:n/copy-data`, (ctx) => ok(copyData(live(ctx))))
    .add('GET', `${R}/:n/print`, (ctx) => printReply({ db, settings, tenantId: tenantOf(ctx) }, live(ctx), 'Purchase Bill', ctx.query.get('size'), 'purchase'))
    .add('PATCH', `${R}/:n/dispatch`, (ctx) => ok(updateDoc(db, tenantOf(ctx), R, id(ctx), { dispatch: ctx.body })));
}
