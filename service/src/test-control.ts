import type { ServerResponse } from 'node:http';
import type { Db } from './store/db.js';
import type { Faults } from './http/faults.js';
import type { UpdateFeed } from './update-feed.js';
import type { JsonObject } from './http/context.js';
import { expireAllAccessTokens } from './auth/sessions.js';
import { setNow } from './store/clock.js';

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
