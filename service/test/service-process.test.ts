import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { SERVICE_ROOT } from '../src/cli-options.js';
import { httpsGet } from './helpers.js';

const READY = /^Merova demo service listening on (http:\/\/127\.0\.0\.1:(\d+)\/api)$/m;

describe('the service as a started process', () => {
  let child: ChildProcess;
  let api = '';
  let origin = '';
  let feedUrl = '';
  const web = mkdtempSync(join(tmpdir(), 'merova-web-'));

  before(async () => {
    writeFileSync(join(web, 'index.html'), '<!doctype html><title>Merova</title>');
    mkdirSync(join(web, 'assets'));
    writeFileSync(join(web, 'assets', 'app.js'), 'console.log(1)');
    child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts', '--port', '0', '--https-port', '0', '--static', web], { cwd: SERVICE_ROOT });
    let out = '';
    await new Promise<void>((resolve, reject) => {
      child.stdout!.on('data', (d: Buffer) => {
        out += d.toString();
        const m = READY.exec(out);
        if (m) {
          api = m[1];
          origin = api.replace(/\/api$/, '');
          feedUrl = /update feed at (\S+)/.exec(out)![1];
          resolve();
        }
      });
      child.once('exit', (code) => reject(new Error(`service exited with ${code}: ${out}`)));
    });
  });
  after(() => {
    child.kill('SIGTERM');
  });

  it('prints the ready line with the real port and serves the API there', async () => {
    assert.notEqual(api.split(':')[2], '0/api');
    assert.equal((await fetch(`${api}/health`)).status, 200);
  });

  it('serves the web build with a fallback to index.html outside /api', async () => {
    const asset = await fetch(`${origin}/assets/app.js`);
    assert.equal(await asset.text(), 'console.log(1)');
    for (const path of ['/', '/sales/invoices/12/edit', '/../../etc/passwd']) {
      const page = await fetch(`${origin}${path}`);
      assert.equal(page.status, 200, path);
      assert.match(await page.text(), /<title>Merova<\/title>/, path);
    }
    assert.equal((await fetch(`${api}/no/such/thing`)).status, 401, 'unknown API paths are never the web app');
  });

  it('allows the desktop scheme origin and loopback pages, not other sites', async () => {
    const preflight = (o: string): Promise<Response> =>
      fetch(`${api}/sales/pos-invoices`, {
        method: 'OPTIONS',
        headers: { Origin: o, 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'authorization,idempotency-key,x-tenant-id' },
      });
    for (const o of ['merova://localhost', origin, 'http://localhost:5173', 'http://127.0.0.1:4173']) {
      const res = await preflight(o);
      assert.equal(res.status, 204, o);
      assert.equal(res.headers.get('access-control-allow-origin'), o);
      assert.match(res.headers.get('access-control-allow-headers') ?? '', /Idempotency-Key/);
    }
    const evil = await preflight('https://evil.example');
    assert.equal(evil.status, 403);
    assert.equal(evil.headers.get('access-control-allow-origin'), null);
  });

  it('has no test controls without --test-faults', async () => {
    assert.equal((await fetch(`${origin}/__test__/faults`)).status, 404);
  });

  it('serves a feed whose installer verifies against the development key', async () => {
    const feed = await httpsGet(feedUrl);
    assert.equal(feed.status, 200);
    const manifest = JSON.parse(feed.body.toString());
    assert.ok(manifest.version);
    const entry = manifest.platforms['linux-x86_64'];
    assert.deepEqual(manifest.platforms['windows-x86_64'], entry);
    const installer = await httpsGet(entry.url);
    const dir = mkdtempSync(join(tmpdir(), 'merova-feed-'));
    writeFileSync(join(dir, 'setup.sh'), installer.body);
    writeFileSync(join(dir, 'setup.sh.minisig'), Buffer.from(entry.signature, 'base64'));
    const out = execFileSync('minisign', ['-V', '-q', '-p', join(SERVICE_ROOT, 'dev-keys', 'minisign.pub'), '-m', join(dir, 'setup.sh')]);
    assert.equal(out.toString(), '');
  });
});
