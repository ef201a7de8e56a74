import type { IncomingMessage, ServerResponse } from 'node:http';
import type { Session } from '../auth/sessions.js';

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type JsonObject = { [key: string]: Json };

/** One API request after routing: path relative to /api, query, parsed body. */
export interface RequestContext {
  req: IncomingMessage;
  res: ServerResponse;
  method: string;
  path: string;
  segments: string[];
  query: URLSearchParams;
  body: JsonObject;
  params: string[];
  session?: Session;
}

/** What a handler gives back; `file` answers raw bytes instead of JSON. */
export type Reply =
  | { status?: number; json: unknown }
  | { status?: number; file: Buffer; contentType: string; fileName?: string; inline?: boolean };

export const ok = (data: unknown, status = 200): Reply => ({ status, json: { data } });

export function tenantOf(ctx: RequestContext): number {
  if (!ctx.session) throw new Error('business call without a session');
  return ctx.session.tenantId;
}
