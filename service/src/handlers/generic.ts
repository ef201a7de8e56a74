import type { Db } from '../store/db.js';
import type { Router } from '../http/router.js';
import { ok, tenantOf, type JsonObject, type RequestContext } from '../http/context.js';
import type { SettingsStore } from '../store/settings.js';
import { getDoc, insertDoc, listDocs, softDelete, updateDoc } from '../store/docs.js';
import { makePage } from '../store/paginate.js';
import { RESOURCES } from './catalog.js';
import { nameOptions, partyOptions, warehouseOptions } from './refs.js';
import { printReply } from './printing.js';
import { withParty } from './party-documents.js';

const READ_ONLY = new Set(['id', 'created_at', 'updated_at', 'deleted_at']);
export const writable = (body: JsonObject): JsonObject => Object.fromEntries(Object.entries(body).filter(([k]) => !READ_ONLY.has(k))) as JsonObject;

/** Option lists any document screen may need. */
export function commonOptions(db: Db, t: number): JsonObject {
  return {
    customers: partyOptions(db, t, 'is_customer'), vendors: partyOptions(db, t, 'is_vendor'), warehouses: warehouseOptions(db, t),
    payment_methods: nameOptions(db, t, 'master/payment-methods'), taxes: nameOptions(db, t, 'master/taxes'), units: nameOptions(db, t, 'master/units'),
  };
}

/** JSON-document handlers for the long tail of resources (added after the specific handlers, which win). */
export function registerGeneric(router: Router, db: Db, settings: SettingsStore): void {
  for (const r of RESOURCES) {
    const id = (ctx: RequestContext): number => Number(ctx.params[0]);
    router
      .add('GET', r, (ctx) => ok(listDocs(db, tenantOf(ctx), r, ctx.query).page))
      .add('POST', r, (ctx) => ok(insertDoc(db, tenantOf(ctx), r, withParty(db, tenantOf(ctx), r, writable(ctx.body), true)), 201))
      .add('GET', `${r}/options`, (ctx) => ok(commonOptions(db, tenantOf(ctx))))
      .add('GET', `${r}/:n`, (ctx) => ok(getDoc(db, tenantOf(ctx), r, id(ctx))))
      .add('PUT', `${r}/:n`, (ctx) => ok(updateDoc(db, tenantOf(ctx), r, id(ctx), withParty(db, tenantOf(ctx), r, writable(ctx.body), false))))
      .add('PATCH', `${r}/:n`, (ctx) => ok(updateDoc(db, tenantOf(ctx), r, id(ctx), withParty(db, tenantOf(ctx), r, writable(ctx.body), false))))
      .add('DELETE', `${r}/:n`, (ctx) => {
        softDelete(db, tenantOf(ctx), r, id(ctx), typeof ctx.body.remarks === 'string' ? { delete_remarks: ctx.body.remarks } : {});
        return ok({ id: id(ctx), deleted: true });
      })
      .add('GET', `${r}/:n/print`, (ctx) => printReply({ db, settings, tenantId: tenantOf(ctx) }, getDoc(db, tenantOf(ctx), r, id(ctx)), 'Document', ctx.query.get('size')))
      // Record actions (approve, post, reverse, cancel, toggle-active…) mark the record and answer it.
      .add('POST', `${r}/:n/:s`, (ctx) => ok(updateDoc(db, tenantOf(ctx), r, id(ctx), { last_action: ctx.params[1], last_action_input: ctx.body })))
      .add('PATCH', `${r}/:n/:s`, (ctx) => ok(updateDoc(db, tenantOf(ctx), r, id(ctx), writable(ctx.body))))
      .add('GET', `${r}/:n/:s`, (ctx) => {
        getDoc(db, tenantOf(ctx), r, id(ctx));
        return ok(makePage([], 0, 1, 15));
      });
  }
}
