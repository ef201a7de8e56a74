import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { RunningService } from '../src/app.js';
import { parseArgs, SERVICE_ROOT } from '../src/cli-options.js';
import { control, httpsGet, startTestService } from './helpers.js';

// The feed's Debian package: any file named *.deb signed with the development key will do here.
describe('the update feed with a Debian package', () => {
  const dir = mkdtempSync(join(tmpdir(), 'merova-deb-feed-'));
  const deb = join(dir, 'merova-desktop_0.1.3_amd64.deb');
  const minisignPub = join(SERVICE_ROOT, 'dev-keys', 'minisign.pub');
  let service: RunningService;

  const verifies = (bytes: Buffer, signatureBase64: string): boolean => {
    writeFileSync(join(dir, 'got.deb'), bytes);
    writeFileSync(join(dir, 'got.deb.minisig'), Buffer.from(signatureBase64, 'base64'));
    try {
      execFileSync('minisign', ['-V', '-q', '-p', minisignPub, '-m', join(dir, 'got.deb')], { stdio: 'pipe' });
      return true;
    } catch {
      return false;
    }
  };

  before(async () => {
    writeFileSync(deb, Buffer.from('!<arch>\ndebian-binary   fixture package bytes\n'));
    execFileSync('sh', [join(SERVICE_ROOT, 'dev-keys', 'sign-installer.sh'), deb], { stdio: 'pipe' });
    service = await startTestService(['--update-deb', deb]);
  });
  after(() => {
    service.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it('offers the signed package under linux-x86_64-deb and serves it intact, or altered on request', async () => {
    const manifest = JSON.parse((await httpsGet(service.feedUrl)).body.toString());
    const entry = manifest.platforms['linux-x86_64-deb'];
    assert.match(entry.url, /^https:\/\/127\.0\.0\.1:\d+\/desktop\/production\/merova-desktop_0\.1\.3_amd64\.deb$/);
    assert.ok(manifest.platforms['linux-x86_64'], 'other copies keep their installer');
    const genuine = (await httpsGet(entry.url)).body;
    assert.ok(verifies(genuine, entry.signature), 'the served package verifies against the development key');

    await control(service, 'POST', 'update-feed', { tamper: true });
    const altered = (await httpsGet(entry.url)).body;
    assert.equal(altered.length, genuine.length);
    assert.ok(!verifies(altered, entry.signature), 'an altered package fails verification');
    await control(service, 'POST', 'update-feed', { tamper: false });
  });

  it('refuses a package without its signature or with another name', () => {
    const unsigned = join(dir, 'unsigned.deb');
    writeFileSync(unsigned, 'x');
    const startWith = (file: string) => startTestService(['--update-deb', file]);
    return Promise.all([
      assert.rejects(startWith(unsigned), /unsigned\.deb\.minisig is missing/),
      assert.rejects(startWith(join(dir, 'setup.sh')), /must name a \.deb file/),
    ]).then(() => assert.equal(parseArgs(['--update-deb', deb]).updateDeb, deb));
  });
});
