import type { ServerResponse } from 'node:http';
import type { Db } from './store/db.js';
import type { Faults } from './http/faults.js';
import type { UpdateFeed } from './update-feed.js';
import type { JsonObject } from './http/context.js';
import { expireAllAccessTokens } from './auth/sessions.js';
import { setNow, stamp } from './store/clock.js';
import { findDoc, purgeDoc, softDelete, updateDoc } from './store/docs.js';
import { stmt } from './store/db.js';

/** What the /__test__ control API may touch; present only with --test-faults. */
export interface TestHooks {
  db: Db;
  faults: Faults;
  feed: UpdateFeed;
}

function reply(res: ServerResponse, status: number, body: unknown): void {
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Cache-Control': 'no-store' });
  res.end(JSON.stringify(body));
}

const tenantOf = (body: JsonObject): number => (body.tenant_id === undefined ? 1 : Number(body.tenant_id));
const text = (value: unknown): string => {
  if (typeof value !== 'string' || value === '') throw new Error('resource is required');
  return value;
};

/**
 * A record deleted on the server, as the deletions feed reports it. Soft: the row stays (with
 * `deleted_at`) for `show_deleted` pulls. Hard: the row is gone and only the feed knows of it.
 */
function deleteRecord(db: TestHooks['db'], tenantId: number, resource: string, id: number, hard: boolean): { id: number; hard: boolean } {
  if (!hard) {
    softDelete(db, tenantId, resource, id);
    return { id, hard };
  }
  if (!findDoc(db, tenantId, resource, id, true)) throw new Error(`${resource} ${id} not found`);
  purgeDoc(db, tenantId, resource, id);
  stmt(db, 'INSERT INTO deletions (tenant_id, resource, resource_id, deleted_at) VALUES (?, ?, ?, ?)').run(tenantId, resource, id, stamp());
  return { id, hard };
}

export function handleTestControl(hooks: TestHooks, method: string, path: string, body: JsonObject, res: ServerResponse): void {
  const route = `${method} ${path.replace(/\/+$/, '')}`;
  try {
    switch (route) {
      case 'GET faults':
        return reply(res, 200, { data: hooks.faults.list() });
      case 'POST faults':
        return reply(res, 201, { data: hooks.faults.addRule(body) });
      case 'DELETE faults':
        hooks.faults.clear();
        return reply(res, 200, { data: hooks.faults.list() });
      case 'POST down':
        hooks.faults.setDown(body);
        return reply(res, 200, { data: hooks.faults.list() });
      case 'POST up':
        hooks.faults.setDown(null);
        return reply(res, 200, { data: hooks.faults.list() });
      case 'POST expire-tokens':
        expireAllAccessTokens(hooks.db);
        return reply(res, 200, { data: { expired: true } });
      case 'POST clock':
        setNow(typeof body.now === 'string' ? body.now : null);
        return reply(res, 200, { data: { now: new Date(Date.now()).toISOString(), set: body.now ?? null } });
      case 'POST records/update':
        return reply(res, 200, { data: updateDoc(hooks.db, tenantOf(body), text(body.resource), Number(body.id), (body.fields ?? {}) as JsonObject) });
      case 'POST records/delete':
        return reply(res, 200, { data: deleteRecord(hooks.db, tenantOf(body), text(body.resource), Number(body.id), body.hard === true) });
      case 'GET update-feed':
        return reply(res, 200, { data: hooks.feed.state() });
      case 'POST update-feed':
        return reply(res, 200, { data: hooks.feed.configure(body) });
      default:
        return reply(res, 404, { message: 'Unknown test control.' });
    }
  } catch (err) {
    return reply(res, 422, { message: (err as Error).message });
  }
}
