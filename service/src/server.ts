import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { Db } from './store/db.js';
import { Router } from './http/router.js';
import { HttpError } from './http/errors.js';
import { readJsonBody } from './http/body.js';
import { handleCors } from './http/cors.js';
import { serveStatic } from './http/static-files.js';
import { Faults } from './http/faults.js';
import type { Reply, RequestContext } from './http/context.js';
import { checkAccess } from './auth/sessions.js';
import { findUser, outsideLoginHours } from './auth/users.js';
import { requiredPermission, ROLE_PERMISSIONS } from './auth/permissions.js';
import { findAnswer, keepAnswer } from './http/idempotency.js';
import { now } from './store/clock.js';
import { handleTestControl, type TestHooks } from './test-control.js';

export interface ApiServerOptions {
  db: Db;
  router: Router;
  staticDir?: string;
  testHooks?: TestHooks;
}

const JSON_TYPE = 'application/json; charset=utf-8';

function sendJson(res: ServerResponse, status: number, body: unknown): void {
  res.writeHead(status, { 'Content-Type': JSON_TYPE, 'Cache-Control': 'no-store' });
  res.end(JSON.stringify(body));
}

function sendReply(res: ServerResponse, reply: Reply): void {
  const status = reply.status ?? 200;
  if ('file' in reply) {
    const headers: Record<string, string> = { 'Content-Type': reply.contentType, 'Cache-Control': 'no-store' };
    if (reply.fileName) {
      headers['Content-Disposition'] = `${reply.inline ? 'inline' : 'attachment'}; filename="${reply.fileName}"`;
    }
    res.writeHead(status, headers);
    res.end(reply.file);
    return;
  }
  sendJson(res, status, reply.json);
}

function errorBody(err: HttpError): Record<string, unknown> {
  const body: Record<string, unknown> = { message: err.message };
  if (err.errors) body.errors = err.errors;
  if (err.code) body.code = err.code;
  return body;
}

/** Bearer token, login hours, tenant header and permission: every business call passes all four. */
function authorize(db: Db, ctx: RequestContext): void {
  const header = String(ctx.req.headers.authorization ?? '');
  const token = header.startsWith('Bearer ') ? header.slice(7).trim() : '';
  if (!token) throw new HttpError(401, 'Unauthenticated.', undefined, 'unauthenticated');
  const access = checkAccess(db, token);
  if (!access.ok && access.reason === 'missing') throw new HttpError(401, 'Unauthenticated.', undefined, 'unauthenticated');
  const session = access.session;
  const user = findUser(db, session.userId);
  if (!user) throw new HttpError(401, 'Unauthenticated.', undefined, 'unauthenticated');
  // Working hours come first: a refresh would be refused anyway, and this code tells the user why.
  if (outsideLoginHours(user, now())) {
    throw new HttpError(401, `Your working hours are ${user.login_from?.slice(0, 5)} to ${user.login_to?.slice(0, 5)}.`, undefined, 'login_hours_restricted');
  }
  if (!access.ok) throw new HttpError(401, 'Token expired.', undefined, 'token_expired');
  const tenantHeader = String(ctx.req.headers['x-tenant-id'] ?? '').trim();
  if (!tenantHeader) throw new HttpError(400, 'The X-Tenant-ID header is required.', undefined, 'tenant_required');
  if (Number(tenantHeader) !== session.tenantId) {
    throw new HttpError(403, 'This session does not belong to that business.', undefined, 'tenant_mismatch');
  }
  ctx.session = session;
  const needed = requiredPermission(ctx.method, ctx.path);
  if (needed && user.role !== 'owner' && !(ROLE_PERMISSIONS[user.role] ?? []).includes(needed)) {
    throw new HttpError(403, 'You do not have permission to do this.', undefined, 'forbidden');
  }
}

const WRITES = new Set(['POST', 'PUT', 'PATCH', 'DELETE']);

/** Runs a handler; a write under an Idempotency-Key is looked up, run and remembered without yielding in between. */
async function runApi(db: Db, router: Router, ctx: RequestContext): Promise<Reply> {
  const hit = router.match(ctx.method === 'HEAD' ? 'GET' : ctx.method, ctx.segments);
  if (!hit) throw new HttpError(404, 'Not found.');
  ctx.params = hit.params;
  if (!hit.options.public) authorize(db, ctx);
  if (!WRITES.has(ctx.method)) return hit.handler(ctx);
  const key = String(ctx.req.headers['idempotency-key'] ?? '').trim();
  const tenantId = ctx.session?.tenantId;
  return db.transaction((): Reply => {
    const idempotent = key !== '' && tenantId !== undefined;
    const stored = idempotent ? findAnswer(db, tenantId, key, ctx.method, ctx.path) : null;
    if (stored) return { status: stored.status, json: JSON.parse(stored.body) };
    const reply = hit.handler(ctx);
    if (reply instanceof Promise) throw new Error('write handlers must answer synchronously');
    const status = reply.status ?? 200;
    if (idempotent && 'json' in reply && status >= 200 && status < 300) {
      keepAnswer(db, tenantId, key, ctx.method, ctx.path, { status, body: JSON.stringify(reply.json) });
    }
    return reply;
  })();
}

async function handle(opts: ApiServerOptions, req: IncomingMessage, res: ServerResponse): Promise<void> {
  if (handleCors(req, res)) return;
  const url = new URL(req.url ?? '/', 'http://127.0.0.1');
  const method = (req.method ?? 'GET').toUpperCase();
  if (url.pathname.startsWith('/__test__/')) {
    if (!opts.testHooks) return sendJson(res, 404, { message: 'Not found.' });
    return handleTestControl(opts.testHooks, method, url.pathname.slice('/__test__/'.length), await readJsonBody(req), res);
  }
  if (url.pathname !== '/api' && !url.pathname.startsWith('/api/')) {
    if (opts.staticDir && (method === 'GET' || method === 'HEAD')) return serveStatic(opts.staticDir, url.pathname, res);
    return sendJson(res, 404, { message: 'Not found.' });
  }
  const path = url.pathname.slice(4).split('/').filter(Boolean).join('/');
  const fault = opts.testHooks?.faults.take(method, path);
  if (fault && fault.mode !== 'lose') return opts.testHooks!.faults.apply(fault, req, res, {});
  try {
    const ctx: RequestContext = {
      req, res, method, path, segments: path.split('/').filter(Boolean), query: url.searchParams,
      body: WRITES.has(method) ? await readJsonBody(req) : {}, params: [],
    };
    const reply = await runApi(opts.db, opts.router, ctx);
    if (fault) return void req.socket.destroy();
    sendReply(res, reply);
  } catch (err) {
    if (fault) return void req.socket.destroy();
    if (err instanceof HttpError) return sendJson(res, err.status, errorBody(err));
    process.stderr.write(`[service] ${method} ${url.pathname} failed: ${(err as Error).stack ?? err}\n`);
    sendJson(res, 500, { message: 'Server error.' });
  }
}

export function createApiServer(opts: ApiServerOptions): Server {
  return createServer((req, res) => {
    handle(opts, req, res).catch((err: unknown) => {
      process.stderr.write(`[service] request failed: ${String(err)}\n`);
      if (!res.headersSent) sendJson(res, 500, { message: 'Server error.' });
      else res.destroy();
    });
  });
}

export { Faults };
