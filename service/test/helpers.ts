import { get } from 'node:https';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startService, type RunningService } from '../src/app.js';
import { parseArgs, SERVICE_ROOT } from '../src/cli-options.js';

export const PASSWORD = 'Merova@123';

export interface Answer {
  status: number;
  body: any; // eslint-disable-line @typescript-eslint/no-explicit-any -- test answers are read ad hoc
  headers: Headers;
}

/** A service on free loopback ports with fault injection, seeded into a throw-away database. */
export async function startTestService(extra: string[] = []): Promise<RunningService> {
  return startService(parseArgs(['--port', '0', '--https-port', '0', '--test-faults', ...extra]));
}

/** A GET over HTTPS that trusts the development CA (the update feed). */
export function httpsGet(url: string): Promise<{ status: number; body: Buffer }> {
  const ca = readFileSync(join(SERVICE_ROOT, 'dev-keys', 'dev-ca.crt'));
  return new Promise((resolve, reject) => {
    get(url, { ca }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (c: Buffer) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode ?? 0, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

export class Client {
  token = '';
  refreshToken = '';
  tenant = '';

  constructor(readonly base: string) {}

  async call(method: string, path: string, opts: { body?: unknown; headers?: Record<string, string> } = {}): Promise<Answer> {
    const headers: Record<string, string> = { Accept: 'application/json', ...opts.headers };
    if (opts.body !== undefined) headers['Content-Type'] = 'application/json';
    if (this.token) headers.Authorization = `Bearer ${this.token}`;
    if (this.tenant) headers['X-Tenant-ID'] = this.tenant;
    const res = await fetch(`${this.base}/${path.replace(/^\//, '')}`, {
      method, headers, body: opts.body === undefined ? undefined : JSON.stringify(opts.body),
    });
    const type = res.headers.get('content-type') ?? '';
    const body = type.includes('json') ? await res.json() : Buffer.from(await res.arrayBuffer());
    return { status: res.status, body, headers: res.headers };
  }

  get = (path: string): Promise<Answer> => this.call('GET', path);

  /** Signs in with a one-step demo user and keeps its tokens and tenant. */
  async login(email: string): Promise<Answer> {
    const a = await this.call('POST', 'login', { body: { email, password: PASSWORD, device_name: 'Web Browser' } });
    if (a.status === 200 && a.body.data.token) {
      this.token = a.body.data.token;
      this.refreshToken = a.body.data.refresh_token;
      this.tenant = String(a.body.data.user.tenant_id);
    }
    return a;
  }
}

export async function control(service: RunningService, method: string, path: string, body?: unknown): Promise<Answer> {
  const res = await fetch(service.apiUrl.replace(/\/api$/, `/__test__/${path}`), {
    method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, body: await res.json(), headers: res.headers };
}
