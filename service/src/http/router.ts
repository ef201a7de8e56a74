import type { Reply, RequestContext } from './context.js';

export type Handler = (ctx: RequestContext) => Reply | Promise<Reply>;

export interface RouteOptions {
  /** Sign-in and health calls carry no bearer token. */
  public?: boolean;
}

interface Route {
  method: string;
  parts: string[];
  handler: Handler;
  options: RouteOptions;
}

/**
 * Exact routes over path segments. A `:n` segment matches a numeric id, `:s` any one segment;
 * matched segments become `ctx.params` in order. Earlier registrations win.
 */
export class Router {
  private readonly routes: Route[] = [];
  private fallbackHandler: Handler | null = null;

  /** Answers business paths that no route names (signed-in callers only). */
  fallback(handler: Handler): this {
    this.fallbackHandler = handler;
    return this;
  }

  add(method: string, pattern: string, handler: Handler, options: RouteOptions = {}): this {
    this.routes.push({ method, parts: pattern.split('/').filter(Boolean), handler, options });
    return this;
  }

  match(method: string, segments: string[]): { handler: Handler; params: string[]; options: RouteOptions } | null {
    for (const r of this.routes) {
      if (r.method !== method || r.parts.length !== segments.length) continue;
      const params: string[] = [];
      const hit = r.parts.every((p, i) => {
        const seg = segments[i];
        if (p === ':n') return /^\d+$/.test(seg) && params.push(seg) > 0;
        if (p === ':s') return params.push(seg) > 0;
        return p === seg;
      });
      if (hit) return { handler: r.handler, params, options: r.options };
    }
    return this.fallbackHandler ? { handler: this.fallbackHandler, params: [], options: {} } : null;
  }
}
