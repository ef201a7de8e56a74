import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { RunningService } from '../src/app.js';
import { SERVICE_ROOT } from '../src/cli-options.js';
import { control, httpsGet, startTestService } from './helpers.js';

// The feed's Windows installer: any file named *.exe signed with the development key will do here.
describe('the update feed with a Windows installer', () => {
  const dir = mkdtempSync(join(tmpdir(), 'merova-win-feed-'));
  const setup = join(dir, 'Merova-ERP-Setup-0.1.3-x64.exe');
  const minisignPub = join(SERVICE_ROOT, 'dev-keys', 'minisign.pub');
  let service: RunningService;

  const verifies = (bytes: Buffer, signatureBase64: string): boolean => {
    writeFileSync(join(dir, 'got.exe'), bytes);
    writeFileSync(join(dir, 'got.exe.minisig'), Buffer.from(signatureBase64, 'base64'));
    try {
      execFileSync('minisign', ['-V', '-q', '-p', minisignPub, '-m', join(dir, 'got.exe')], { stdio: 'pipe' });
      return true;
    } catch {
      return false;
    }
  };

  before(async () => {
    writeFileSync(setup, Buffer.from('MZ fixture installer bytes\n'));
    execFileSync('sh', [join(SERVICE_ROOT, 'dev-keys', 'sign-installer.sh'), setup], { stdio: 'pipe' });
    service = await startTestService(['--update-windows', setup]);
  });
  after(() => {
    service.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it('offers the signed installer under windows-x86_64-nsis and serves it intact, or altered on request', async () => {
    const manifest = JSON.parse((await httpsGet(service.feedUrl)).body.toString());
    const entry = manifest.platforms['windows-x86_64-nsis'];
    assert.match(entry.url, /^https:\/\/127\.0\.0\.1:\d+\/desktop\/production\/Merova-ERP-Setup-0\.1\.3-x64\.exe$/);
    assert.notEqual(manifest.platforms['windows-x86_64'].url, entry.url, 'the fallback key keeps the stub');
    const genuine = (await httpsGet(entry.url)).body;
    assert.ok(verifies(genuine, entry.signature), 'the served installer verifies against the development key');

    await control(service, 'POST', 'update-feed', { tamper: true });
    const altered = (await httpsGet(entry.url)).body;
    assert.equal(altered.length, genuine.length);
    assert.ok(!verifies(altered, entry.signature), 'an altered installer fails verification');
    await control(service, 'POST', 'update-feed', { tamper: false });
  });

  it('refuses an installer of another name', () =>
    assert.rejects(startTestService(['--update-windows', join(dir, 'setup.msi')]), /must name a \.exe file/));
});
