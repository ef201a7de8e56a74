import type { Db } from '../store/db.js';
import type { Router } from '../http/router.js';
import { ok, tenantOf, type Reply, type RequestContext } from '../http/context.js';
import type { SettingsStore } from '../store/settings.js';
import { makePage } from '../store/paginate.js';
import { today } from '../store/clock.js';
import { round2 } from '../totals.js';
import { reportReply } from './reports.js';
import { invalid } from '../http/errors.js';
import { isSettingsSection, settingsErrors } from '../store/settings-defaults.js';

const SECTIONS = ['company', 'tax', 'sales', 'inventory', 'pos', 'invoice', 'pricing', 'dashboard', 'document-sharing', 'order-status-notifications', 'whatsapp'];

function dashboard(db: Db, t: number): Record<string, unknown> {
  const day = today();
  const sum = (from: string): { n: number; total: number } =>
    db
      .prepare("SELECT COUNT(*) AS n, COALESCE(SUM(amount), 0) AS total FROM docs WHERE tenant_id = ? AND resource = 'sales/invoices' AND deleted_at IS NULL AND doc_date >= ? AND json_extract(body, '$.status') = 'ACTIVE'")
      .get(t, from) as { n: number; total: number };
  const todays = sum(day);
  const month = sum(`${day.slice(0, 7)}-01`);
  const low = db.prepare('SELECT COUNT(*) AS n FROM stock WHERE tenant_id = ? AND threshold_qty IS NOT NULL AND current_stock <= threshold_qty').get(t) as { n: number };
  return { today_sales: round2(todays.total), today_invoices: todays.n, month_sales: round2(month.total), month_invoices: month.n, low_stock_items: low.n };
}

/**
 * Settings documents, dashboard, and the catch-all: GET of an unknown path answers a stored
 * settings document or an empty list; PUT stores one; other writes are acknowledged.
 */
export function registerSettings(router: Router, db: Db, settings: SettingsStore): void {
  router
    .add('GET', 'admin/settings', (ctx) => ok(Object.fromEntries(SECTIONS.map((s) => [s, settings.get(tenantOf(ctx), `admin/settings/${s}`)]))))
    .add('GET', 'admin/settings/:s', (ctx) => ok(settings.get(tenantOf(ctx), ctx.path)))
    .add('PUT', 'admin/settings/:s', (ctx) => {
      const errors = settingsErrors(ctx.path, ctx.body);
      if (Object.keys(errors).length) throw invalid(errors);
      return ok(settings.put(tenantOf(ctx), ctx.path, ctx.body));
    })
    .add('GET', 'dashboard/stats', (ctx) => ok(dashboard(db, tenantOf(ctx))))
    // The branding of the prints is kept in the print settings document itself.
    .add('PUT', 'print-settings/branding', (ctx) => ok(settings.put(tenantOf(ctx), 'print-settings', ctx.body)))
    .add('GET', 'print-settings/branding', (ctx) => ok(settings.get(tenantOf(ctx), 'print-settings')));
  router.fallback((ctx: RequestContext): Reply => {
    const t = tenantOf(ctx);
    if (ctx.method === 'GET' && ctx.path.startsWith('reports/')) return reportReply(db, settings, ctx);
    if (ctx.method === 'GET') return ok(settings.has(t, ctx.path) || isSettingsSection(ctx.path) ? settings.get(t, ctx.path) : makePage([], 0, 1, 15));
    if (ctx.method === 'PUT' || ctx.method === 'PATCH') return ok(settings.put(t, ctx.path, ctx.body));
    return ok({ accepted: true, path: ctx.path });
  });
}
