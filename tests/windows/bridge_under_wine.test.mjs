// merova-bridge.exe under Wine, against the real components: the private
// CUPS scheduler through Wine's spooler, Wine's Credential Manager, the
// user's known folders, and a tenant database shared with the Linux build.
//
//   node --test tests/windows/bridge_under_wine.test.mjs
// with MEROVA_WIN_BRIDGE (merova-bridge.exe), MEROVA_LINUX_BRIDGE, WINEPREFIX,
// CUPS_SERVER and MEROVA_CUPS_DIR set, as scripts/test-windows.sh does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const winBridge = process.env.MEROVA_WIN_BRIDGE;
const linuxBridge = process.env.MEROVA_LINUX_BRIDGE;
const cupsDir = process.env.MEROVA_CUPS_DIR;
for (const [name, value] of Object.entries({ winBridge, linuxBridge, cupsDir, WINEPREFIX: process.env.WINEPREFIX })) {
  if (!value) throw new Error(`${name} is not set: run under scripts/test-windows.sh`);
}

// Sends the calls, closes input, and answers the replies by id.
function run(command, args, calls, env = {}) {
  const input = calls.map((c, i) => JSON.stringify({ id: i + 1, ...c })).join('\n') + '\n';
  const r = spawnSync(command, args, {
    input,
    encoding: 'utf8',
    env: { ...process.env, ...env },
    timeout: 180_000,
    maxBuffer: 64 << 20,
  });
  assert.equal(r.status, 0, `${command} ended with ${r.status} ${r.signal ?? ''}: ${r.stderr}`);
  const byId = new Map();
  for (const line of r.stdout.split('\n')) {
    if (line === '') continue;
    assert.ok(!line.endsWith('\r'), 'answers end in LF only');
    const m = JSON.parse(line);
    byId.set(m.id, m);
  }
  return calls.map((_, i) => byId.get(i + 1));
}
const onWindows = (calls) => run('wine', [winBridge], calls);
const onLinux = (calls) => run(linuxBridge, [], calls);

function value(answer) {
  assert.ok(answer, 'an answer for every call');
  assert.equal(answer.err, undefined, `unexpected error: ${answer.err}`);
  return answer.ok;
}
const winepath = (unixPath) => execFileSync('winepath', ['-w', unixPath], { encoding: 'utf8' }).trim();
const unixpath = (winPath) => execFileSync('winepath', ['-u', winPath], { encoding: 'utf8' }).trim();
const bytes = (buf) => [...buf];

// Two raw queues whose device is a file, printed through a pass-through
// filter so the bytes land unchanged; the Devanagari one is the default.
const queues = { counter: 'WineCounter', kitchen: 'रसोई-Kitchen' };
// Device files have ASCII names: a device URI takes no raw UTF-8.
const deviceOf = { [queues.counter]: 'counter.out', [queues.kitchen]: 'kitchen.out' };
function makeQueues() {
  const base = path.join(cupsDir, 'out', `wine-${process.pid}`);
  fs.mkdirSync(base, { recursive: true, mode: 0o755 });
  fs.chmodSync(base, 0o755);
  const filter = path.join(base, 'passthru');
  fs.writeFileSync(filter, '#!/bin/sh\nif [ -n "$6" ]; then exec cat -- "$6"; else exec cat; fi\n', { mode: 0o755 });
  const ppd = path.join(base, 'receipt.ppd');
  fs.writeFileSync(
    ppd,
    [
      '*PPD-Adobe: "4.3"', '*FormatVersion: "4.3"', '*FileVersion: "1.0"', '*LanguageVersion: English',
      '*LanguageEncoding: ISOLatin1', '*PCFileName: "MEROVAWN.PPD"', '*Manufacturer: "Merova"',
      '*Product: "(Receipt test)"', '*ModelName: "Merova receipt test"', '*ShortNickName: "Merova receipt test"',
      '*NickName: "Merova receipt test"', '*PSVersion: "(3010.000) 0"', '*LanguageLevel: "3"',
      '*ColorDevice: False', '*DefaultColorSpace: Gray', '*FileSystem: False', '*Throughput: "1"',
      '*LandscapeOrientation: Plus90', '*TTRasterizer: Type42',
      `*cupsFilter: "application/vnd.cups-raw 0 ${filter}"`,
      '*OpenUI *PageSize: PickOne', '*DefaultPageSize: Roll', '*PageSize Roll/Roll: ""', '*CloseUI: *PageSize',
      '*DefaultImageableArea: Roll', '*ImageableArea Roll/Roll: "0 0 226 800"', '*DefaultPaperDimension: Roll',
      '*PaperDimension Roll/Roll: "226 800"', '',
    ].join('\n'),
  );
  for (const q of Object.values(queues)) {
    execFileSync('lpadmin', ['-p', q, '-E', '-v', `file://${path.join(base, deviceOf[q])}`, '-P', ppd]);
  }
  execFileSync('lpadmin', ['-d', queues.kitchen]);
  return base;
}

async function deviceContent(file, length) {
  for (let i = 0; i < 300; i++) {
    if (fs.existsSync(file) && fs.statSync(file).size >= length) return fs.readFileSync(file);
    await new Promise((r) => setTimeout(r, 100));
  }
  return fs.existsSync(file) ? fs.readFileSync(file) : Buffer.alloc(0);
}

test('printers: the CUPS queues are listed with the default, and a raw job arrives byte for byte', async () => {
  const base = makeQueues();
  const payload = Buffer.concat([
    Buffer.from([0x1b, 0x40, 0x00, 0xff, 0x0a, 0x0d]),
    Buffer.from('₹ 1,234.50 नमस्ते\n', 'utf8'),
    Buffer.from([0x1d, 0x56, 0x00]),
  ]);
  const [list, printed, printedKitchen, unknown, empty] = onWindows([
    { cmd: 'printer_list', args: {} },
    { cmd: 'printer_print_raw', args: { printer: queues.counter, data: bytes(payload) } },
    { cmd: 'printer_print_raw', args: { printer: queues.kitchen, data: [0x1b, 0x40, 0x41] } },
    { cmd: 'printer_print_raw', args: { printer: 'No-Such-Printer', data: [1] } },
    { cmd: 'printer_print_raw', args: { printer: 'No-Such-Printer', data: [] } },
  ]);
  const printers = value(list);
  const named = (n) => printers.find((p) => p.name === n);
  assert.deepEqual(named(queues.counter), { name: queues.counter, isDefault: false });
  assert.deepEqual(named(queues.kitchen), { name: queues.kitchen, isDefault: true });
  assert.equal(printers.filter((p) => p.isDefault).length, 1);
  assert.equal(value(printed), null);
  assert.equal(value(printedKitchen), null);
  assert.equal(unknown.err, 'Could not open printer "No-Such-Printer".');
  assert.equal(empty.err, 'Nothing to print (empty payload).');
  assert.deepEqual(await deviceContent(path.join(base, deviceOf[queues.counter]), payload.length), payload);
  assert.deepEqual(await deviceContent(path.join(base, deviceOf[queues.kitchen]), 3), Buffer.from([0x1b, 0x40, 0x41]));
  const jobs = execFileSync('lpstat', ['-W', 'completed', '-o', queues.counter, '-l'], { encoding: 'utf8' });
  assert.match(jobs, new RegExp(queues.counter));
});

test('tokens round-trip through the Credential Manager', () => {
  const kind = `wine-token-${process.pid}`;
  const secret = 'Bearer ₹ नमस्ते 😀 "q"';
  const answers = onWindows([
    { cmd: 'token_get', args: { kind } },
    { cmd: 'token_set', args: { kind, value: secret } },
    { cmd: 'token_get', args: { kind } },
    { cmd: 'token_set', args: { kind, value: 'x'.repeat(1281) } },
    { cmd: 'token_get', args: { kind } },
  ]);
  assert.equal(value(answers[0]), null);
  assert.equal(value(answers[1]), null);
  assert.equal(value(answers[2]), secret);
  assert.match(answers[3].err, /too long/);
  assert.equal(value(answers[4]), secret, 'a refused write keeps the earlier value');
  // A later process finds the entry: it is kept in the prefix, not in memory.
  const [again, cleared, gone] = onWindows([
    { cmd: 'token_get', args: { kind } },
    { cmd: 'token_clear', args: { kind } },
    { cmd: 'token_get', args: { kind } },
  ]);
  assert.equal(value(again), secret);
  assert.equal(value(cleared), null);
  assert.equal(value(gone), null);
});

test('the data folder is in the roaming application data; downloads land in Downloads without separators', () => {
  const [dir, saved] = onWindows([
    { cmd: 'store_data_dir', args: {} },
    { cmd: 'save_download', args: { name: 'GSTR-1: Nov/2026\\बिक्री.csv', data: bytes(Buffer.from('a,b\n')) } },
  ]);
  assert.match(value(dir), /\\AppData\\Roaming\\tech\.vantrel\.merova\.desktop$/);
  const file = value(saved);
  assert.match(file, /\\Downloads\\GSTR-1 Nov2026बिक्री\.csv$/);
  assert.equal(fs.readFileSync(unixpath(file), 'utf8'), 'a,b\n');
});

function tenantDir(name) {
  const dir = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'merova-wine-')), name);
  fs.mkdirSync(dir);
  return dir;
}
const row = (id, name) => ({
  id,
  updatedAt: `2026-12-0${id}T10:00:00Z`,
  docDate: `2026-12-0${id}`,
  partyId: 40 + id,
  status: 'paid',
  amount: 1234.5 * id,
  record: { id, name, total: 1234.5 * id },
});

test('passphrase unlock, upserts, queries and the outbox work, and the file moves between the builds', () => {
  const dir = tenantDir('दुकान data');
  const unlock = (dataDir) => ({ cmd: 'store_unlock', args: { tenantId: 9, passphrase: 'पासवर्ड pw', dataDir } });
  const query = { cmd: 'store_query', args: { tenantId: 9, resource: 'sales/invoices', spec: { sortBy: 'id', sortOrder: 'asc' } } };
  const win = onWindows([
    unlock(winepath(dir)),
    { cmd: 'store_bulk_upsert', args: { tenantId: 9, resource: 'sales/invoices', rows: [row(1, 'राम स्टोर'), row(2, 'Shah & Sons')] } },
    query,
    { cmd: 'sale_enqueue', args: { tenantId: 9, localId: 'L-1', idempotencyKey: 'K-1', payload: { ref: 'OFF-A1B2C3', total: 99.5 } } },
    { cmd: 'sale_enqueue', args: { tenantId: 9, localId: 'L-2', idempotencyKey: 'K-2', payload: { ref: 'OFF-D4E5F6' } } },
    { cmd: 'sale_mark_synced', args: { tenantId: 9, localId: 'L-1', serverInvoiceId: 'INV-77' } },
    { cmd: 'sale_pending', args: { tenantId: 9 } },
    { cmd: 'store_lock', args: {} },
  ]);
  for (const a of win) value(a);
  assert.equal(win[1].ok, 2);
  assert.deepEqual(win[2].ok.data.map((r) => r.record?.name ?? r.name), ['राम स्टोर', 'Shah & Sons']);
  assert.deepEqual(win[6].ok.map((e) => e.localId), ['L-2']);
  assert.ok(fs.existsSync(path.join(dir, 'tenant_9.db')) && fs.existsSync(path.join(dir, 'tenant_9.salt')));

  // Linux opens what Windows wrote, adds to it, and Windows reads that back.
  const lin = onLinux([
    unlock(dir),
    query,
    { cmd: 'sale_list', args: { tenantId: 9 } },
    { cmd: 'store_bulk_upsert', args: { tenantId: 9, resource: 'sales/invoices', rows: [row(3, 'लिनक्स')] } },
    { cmd: 'sale_mark_synced', args: { tenantId: 9, localId: 'L-2', serverInvoiceId: 'INV-78' } },
    { cmd: 'store_lock', args: {} },
  ]);
  for (const a of lin) value(a);
  assert.deepEqual(lin[1].ok, win[2].ok, 'the same rows, byte for byte');
  assert.deepEqual(
    lin[2].ok.map((e) => [e.localId, e.status, e.serverInvoiceId ?? null]).sort(),
    [['L-1', 'synced', 'INV-77'], ['L-2', 'pending', null]],
  );
  const back = onWindows([unlock(winepath(dir)), query, { cmd: 'sale_counts', args: { tenantId: 9 } }]);
  for (const a of back) value(a);
  assert.equal(back[1].ok.total, 3);
  assert.equal(back[1].ok.data[2].record?.name ?? back[1].ok.data[2].name, 'लिनक्स');
  assert.deepEqual(back[2].ok, { pending: 0, failed: 0 });
  // The wrong passphrase is refused on either system.
  const [wrong] = onWindows([{ cmd: 'store_unlock', args: { tenantId: 9, passphrase: 'nope', dataDir: winepath(dir) } }]);
  assert.ok(wrong.err, 'a wrong passphrase does not open the store');
});
