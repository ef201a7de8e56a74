// The Windows program as users get it, under Wine (which has no WebView2
// Runtime, so the window itself cannot open here): the NSIS installer in
// silent mode, its uninstaller, the program's dialog about the missing
// runtime, and the updater's Windows install against the demo feed.
//
//   node --test tests/windows/desktop_under_wine.test.mjs
// with MEROVA_WIN_BUILD (the Windows build folder), WINEPREFIX and DISPLAY
// set, as scripts/test-windows.sh does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const build = process.env.MEROVA_WIN_BUILD;
for (const [name, value] of Object.entries({ MEROVA_WIN_BUILD: build, WINEPREFIX: process.env.WINEPREFIX })) {
  if (!value) throw new Error(`${name} is not set: run under scripts/test-windows.sh`);
}
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const installer = fs.readdirSync(build).find((f) => /^Merova-ERP-Setup-.*-x64\.exe$/.test(f));
if (!installer) throw new Error(`no Merova-ERP-Setup-*-x64.exe in ${build}`);
const version = installer.match(/^Merova-ERP-Setup-(.*)-x64\.exe$/)[1];

const wine = (args, options = {}) =>
  spawnSync('wine', args, { encoding: 'utf8', timeout: 180_000, maxBuffer: 16 << 20, ...options });
const winepath = (unixPath) => execFileSync('winepath', ['-w', unixPath], { encoding: 'utf8' }).trim();
const unixpath = (winPath) => execFileSync('winepath', ['-u', winPath], { encoding: 'utf8' }).trim();
// A known folder of the prefix's user, as a Unix path.
const folder = (variable) => unixpath(wine(['cmd', '/c', `echo %${variable}%`]).stdout.trim());

const localAppData = folder('LOCALAPPDATA');
const appData = folder('APPDATA');
const installDir = path.join(localAppData, 'Programs', 'Merova ERP');
const shortcut = path.join(appData, 'Microsoft', 'Windows', 'Start Menu', 'Programs', 'Merova ERP.lnk');
const userData = path.join(appData, 'tech.vantrel.merova.desktop');
const uninstallKey = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\tech.vantrel.merova.desktop';

// The uninstall entry's values, or null when there is none.
function uninstallEntry() {
  const r = wine(['reg', 'query', uninstallKey]);
  if (r.status !== 0) return null;
  const values = {};
  for (const line of r.stdout.split(/\r?\n/)) {
    const m = line.match(/^\s+(\S+)\s+REG_\w+\s+(.*)$/);
    if (m) values[m[1]] = m[2].trim();
  }
  return values;
}

// Waits for a condition that another Wine process brings about, giving up
// after two minutes so a fault cannot hang the run.
async function until(what, check) {
  for (let i = 0; i < 240; i++) {
    if (check()) return;
    await sleep(500);
  }
  assert.fail(`gave up waiting: ${what}`);
}

// Runs a windowed program through dialog_probe.exe: its message box's title
// and text, and its exit status once the box has been answered.
function probeDialog(program) {
  const r = wine([path.join(build, 'dialog_probe.exe'), winepath(program)]);
  assert.equal(r.status, 0, r.stderr);
  return JSON.parse(r.stdout.trim().split('\n').pop());
}

test('the installer installs silently per user, and the uninstaller keeps the user data', async (t) => {
  t.after(() => fs.rmSync(path.join(userData, 'tenant-demo.db'), { force: true }));
  const r = wine([path.join(build, installer), '/S']);
  assert.equal(r.status, 0, r.stderr);
  for (const file of ['merova-desktop.exe', 'WebView2Loader.dll', 'uninstall.exe']) {
    assert.ok(fs.existsSync(path.join(installDir, file)), `${file} installed`);
  }
  assert.ok(fs.existsSync(shortcut), 'Start menu shortcut "Merova ERP"');
  const entry = uninstallEntry();
  assert.ok(entry, 'uninstall entry');
  assert.equal(entry.DisplayName, 'Merova ERP');
  assert.equal(entry.DisplayVersion, version);
  assert.equal(entry.Publisher, 'Vantrel Technologies');
  assert.match(entry.DisplayIcon, /\\Merova ERP\\merova-desktop\.exe,0$/);
  assert.match(entry.UninstallString, /\\Merova ERP\\uninstall\.exe"$/);

  fs.mkdirSync(userData, { recursive: true });
  fs.writeFileSync(path.join(userData, 'tenant-demo.db'), 'tenant data');
  // The uninstaller copies itself away and returns at once; its copy does the work.
  const u = wine([path.join(installDir, 'uninstall.exe'), '/S']);
  assert.equal(u.status, 0, u.stderr);
  await until('the uninstaller has finished', () => !fs.existsSync(installDir) && uninstallEntry() === null);
  assert.ok(!fs.existsSync(shortcut), 'shortcut removed');
  assert.equal(fs.readFileSync(path.join(userData, 'tenant-demo.db'), 'utf8'), 'tenant data', 'user data kept');
});

test('without the WebView2 Runtime the program says so in a dialog and exits 1', () => {
  const alone = fs.mkdtempSync(path.join(os.tmpdir(), 'merova-alone-'));
  fs.copyFileSync(path.join(build, 'merova-desktop.exe'), path.join(alone, 'merova-desktop.exe'));
  const cases = [
    { name: 'loader beside it, no runtime', program: path.join(build, 'merova-desktop.exe'), text: /WebView2 Runtime is not installed.*developer\.microsoft\.com\/microsoft-edge\/webview2/s },
    { name: 'no loader beside it', program: path.join(alone, 'merova-desktop.exe'), text: /WebView2Loader\.dll is missing beside the program/ },
  ];
  for (const c of cases) {
    const seen = probeDialog(c.program);
    assert.equal(seen.timeout, undefined, `${c.name}: the program ended after its box`);
    assert.equal(seen.title, 'Merova ERP', c.name);
    assert.match(seen.text, /^error while running Merova ERP: /, c.name);
    assert.match(seen.text, c.text, c.name);
    assert.equal(seen.status, 1, c.name);
  }
  fs.rmSync(alone, { recursive: true, force: true });
});

test('the updater installs the feed\'s signed Windows installer in update mode and refuses a tampered one', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'merova-win-update-'));
  const offered = path.join(dir, 'Merova-ERP-Setup-1.1.0-x64.exe');
  fs.copyFileSync(path.join(build, installer), offered);
  execFileSync('sh', [path.join(root, 'service/dev-keys/sign-installer.sh'), offered], { stdio: 'pipe' });
  // "localhost", not 127.0.0.1: Wine's certificate check matches DNS names
  // only, not the certificate's IP address entries (Windows matches both).
  const service = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts', '--host', 'localhost', '--port', '0',
    '--https-port', '0', '--test-faults', '--update-windows', offered], { cwd: path.join(root, 'service'), stdio: ['ignore', 'pipe', 'inherit'] });
  t.after(() => {
    service.kill();
    wine(['taskkill', '/F', '/IM', 'merova-desktop.exe']);
    fs.rmSync(dir, { recursive: true, force: true });
  });
  let out = '';
  for await (const chunk of service.stdout) {
    out += chunk;
    if (/listening on/.test(out)) break;
  }
  const feedUrl = out.match(/update feed at (\S+)/)[1];
  const controls = out.match(/test controls at (\S+)/)[1];
  const setFeed = (body) => fetch(`${controls}update-feed`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  const publicKey = Buffer.from(fs.readFileSync(path.join(root, 'service/dev-keys/minisign.pub'))).toString('base64');
  const ca = winepath(path.join(root, 'service/dev-keys/dev-ca.crt'));
  const program = 'C:\\Merova\\merova-desktop.exe';
  const update = () => {
    const r = wine([path.join(build, 'updater_probe.exe'), feedUrl, ca, publicKey, program, '--started-by-update']);
    assert.equal(r.status, 0, r.stderr);
    return JSON.parse(r.stdout.trim().split('\n').pop());
  };

  assert.equal((await setFeed({ tamper: true })).status, 200);
  const refused = update();
  assert.match(refused.asset, /\/Merova-ERP-Setup-1\.1\.0-x64\.exe$/, 'the windows-x86_64-nsis entry is chosen');
  assert.equal(refused.error, 'The signature verification failed');
  assert.equal(refused.exit_code, undefined, 'the host keeps running');
  assert.ok(!fs.existsSync(installDir), 'nothing installed');

  assert.equal((await setFeed({ tamper: false })).status, 200);
  const done = update();
  assert.equal(done.version, '1.1.0');
  assert.equal(done.error, undefined);
  assert.equal(done.installed, true);
  assert.equal(done.exit_code, 0, 'the host ends with 0 once the installer runs');
  // The installer runs on its own: it installs, then starts the program again.
  await until('the update is installed', () => fs.existsSync(path.join(installDir, 'merova-desktop.exe')) && uninstallEntry() !== null);
  await until('the program runs again', () => wine(['taskkill', '/F', '/IM', 'merova-desktop.exe']).status === 0);
  const u = wine([path.join(installDir, 'uninstall.exe'), '/S']);
  assert.equal(u.status, 0, u.stderr);
  await until('the uninstaller has finished', () => !fs.existsSync(installDir));
});
