import type { IncomingMessage, ServerResponse } from 'node:http';

/** Fault injection for tests: only reachable when the service runs with --test-faults. */
/** `lose`: the request is handled (and booked) as usual, then its answer is lost with the connection. */
export type FaultMode = 'status' | 'hang' | 'drop' | 'lose';

export interface FaultRule {
  mode: FaultMode;
  status: number;
  /** Requests still to hit; null = until cleared. */
  remaining: number | null;
  /** Path prefix relative to /api (no leading slash); empty matches all. */
  path: string;
  method: string | null;
  hangMs: number;
}

export const FAULT_STATUSES = [500, 502, 503, 504, 409, 422];
const DEFAULT_HANG_MS = 35_000;

export class Faults {
  private rules: FaultRule[] = [];
  private down: { mode: FaultMode; status: number } | null = null;
  private readonly hanging = new Set<ServerResponse>();

  addRule(input: Record<string, unknown>): FaultRule {
    const mode = (input.mode ?? 'status') as FaultMode;
    if (!['status', 'hang', 'drop', 'lose'].includes(mode)) throw new Error('mode must be status, hang, drop or lose');
    const status = Number(input.status ?? 503);
    if (mode === 'status' && !FAULT_STATUSES.includes(status)) throw new Error(`status must be one of ${FAULT_STATUSES.join(', ')}`);
    const count = input.count === undefined ? 1 : input.count === null || input.count === 'always' ? null : Number(input.count);
    if (count !== null && !(Number.isInteger(count) && count >= 1)) throw new Error('count must be a positive integer, null or "always"');
    const rule: FaultRule = {
      mode,
      status,
      remaining: count,
      path: String(input.path ?? '').replace(/^\/+/, '').replace(/^api\//, ''),
      method: typeof input.method === 'string' ? input.method.toUpperCase() : null,
      hangMs: Number(input.hang_ms ?? DEFAULT_HANG_MS),
    };
    this.rules.push(rule);
    return rule;
  }

  clear(): void {
    this.rules = [];
  }

  list(): { rules: FaultRule[]; down: { mode: FaultMode; status: number } | null } {
    return { rules: this.rules, down: this.down };
  }

  setDown(input: Record<string, unknown> | null): void {
    if (input === null) {
      this.down = null;
      return;
    }
    const mode = (input.mode ?? 'drop') as FaultMode;
    const status = Number(input.status ?? 503);
    if (mode === 'status' && ![502, 503, 504].includes(status)) throw new Error('down status must be 502, 503 or 504');
    if (!['status', 'drop'].includes(mode)) throw new Error('down mode must be status or drop');
    this.down = { mode, status };
  }

  /** The fault this API request meets, consuming one hit of a counted rule. */
  take(method: string, apiPath: string): { mode: FaultMode; status: number; hangMs: number } | null {
    if (this.down) return { ...this.down, hangMs: 0 };
    const i = this.rules.findIndex((r) => (r.method === null || r.method === method) && apiPath.startsWith(r.path));
    if (i < 0) return null;
    const rule = this.rules[i];
    if (rule.remaining !== null && --rule.remaining <= 0) this.rules.splice(i, 1);
    return { mode: rule.mode, status: rule.status, hangMs: rule.hangMs };
  }

  /** Answers a request with the fault: a status, a connection drop, or silence past the client's time-out. */
  apply(fault: { mode: FaultMode; status: number; hangMs: number }, req: IncomingMessage, res: ServerResponse, headers: Record<string, string>): void {
    if (fault.mode === 'drop') {
      req.socket.destroy();
      return;
    }
    if (fault.mode === 'hang') {
      this.hanging.add(res);
      const timer = setTimeout(() => {
        this.hanging.delete(res);
        req.socket.destroy();
      }, fault.hangMs);
      res.on('close', () => {
        clearTimeout(timer);
        this.hanging.delete(res);
      });
      return;
    }
    const body: Record<string, unknown> = { message: messageFor(fault.status), code: 'test_fault' };
    if (fault.status === 422) body.errors = { fault: ['Injected validation failure.'] };
    res.writeHead(fault.status, { ...headers, 'Content-Type': 'application/json; charset=utf-8' });
    res.end(JSON.stringify(body));
  }

  /** Ends every hanging request (server shutdown). */
  releaseAll(): void {
    for (const res of this.hanging) res.socket?.destroy();
    this.hanging.clear();
  }
}

function messageFor(status: number): string {
  switch (status) {
    case 503: return 'Service is under maintenance.';
    case 409: return 'Duplicate request.';
    case 422: return 'The given data was invalid.';
    default: return 'Upstream service unavailable.';
  }
}
