import type { Db } from '../store/db.js';
import type { Router } from '../http/router.js';
import { ok, tenantOf } from '../http/context.js';
import { param } from '../store/list-query.js';
import { pageParams } from '../store/paginate.js';

/** The deletions feed: entries after the (deleted_at, id) cursor, oldest first. */
export function registerDeletions(router: Router, db: Db): void {
  router.add('GET', 'sync/deletions', (ctx) => {
    const where = ['tenant_id = ?'];
    const args: unknown[] = [tenantOf(ctx)];
    const since = param(ctx.query, 'updated_since');
    const sinceId = Number(param(ctx.query, 'updated_since_id') ?? 0) || 0;
    if (since !== null) {
      where.push('(deleted_at > ? OR (deleted_at = ? AND id > ?))');
      args.push(since, since, sinceId);
    } else {
      where.push('id > ?');
      args.push(sinceId);
    }
    const resource = param(ctx.query, 'resource');
    if (resource) {
      where.push('resource = ?');
      args.push(resource);
    }
    const { perPage } = pageParams(ctx.query, 500);
    const rows = db
      .prepare(`SELECT id, resource, resource_id, deleted_at FROM deletions WHERE ${where.join(' AND ')} ORDER BY deleted_at, id LIMIT ?`)
      .all(...args, perPage);
    return ok(rows);
  });
}
