import { readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import type { IncomingMessage, ServerResponse } from 'node:http';
import { basename, join } from 'node:path';
import type { JsonObject } from './http/context.js';

export const FEED_PATH = '/desktop/production/latest.json';
const INSTALLER_NAME = 'merova-desktop-setup.sh';
const PLATFORM_KEYS = ['linux-x86_64', 'windows-x86_64', 'windows-x86_64-nsis'];
const DEB_KEY = 'linux-x86_64-deb';
const WINDOWS_KEY = 'windows-x86_64-nsis';

/** A file served by the feed with its minisign signature (the `.minisig` beside it). */
interface SignedFile {
  name: string;
  bytes: Buffer;
  signature: string;
}

function readSigned(path: string, option: string, extension: string): SignedFile {
  const name = basename(path);
  const plain = /^[A-Za-z0-9._+-]+$/.test(name) && name.endsWith(extension);
  if (!plain) throw new Error(`${option} must name a ${extension} file, not ${name}`);
  let signature: string;
  try {
    signature = readFileSync(`${path}.minisig`, 'utf8');
  } catch {
    throw new Error(`${path}.minisig is missing: sign the package with dev-keys/sign-installer.sh ${path}`);
  }
  return { name, bytes: readFileSync(path), signature };
}

interface FeedState {
  version: string;
  notes: string;
  critical: boolean;
  /** Status the feed answers; 200 serves the manifest. */
  status: number;
  /** Serve altered installer bytes so verification must fail. */
  tamper: boolean;
}

/** The release feed and its minisign-signed stub installer, served over loopback HTTPS. */
export class UpdateFeed {
  private readonly installer: Buffer;
  private readonly signature: string;
  /** The Debian package offered to installed copies (`linux-x86_64-deb`), when given. */
  private readonly deb?: SignedFile;
  /** The Windows installer offered under `windows-x86_64-nsis`, when given. */
  private readonly windows?: SignedFile;
  private current: FeedState;
  private origin = '';

  constructor(private readonly keyDir: string, version: string, debPath?: string, windowsPath?: string) {
    this.installer = readFileSync(join(keyDir, INSTALLER_NAME));
    this.signature = readFileSync(join(keyDir, `${INSTALLER_NAME}.minisig`), 'utf8');
    if (debPath) this.deb = readSigned(debPath, '--update-deb', '.deb');
    if (windowsPath) this.windows = readSigned(windowsPath, '--update-windows', '.exe');
    this.current = { version, notes: 'Development build from the demo service.', critical: false, status: 200, tamper: false };
  }

  state(): FeedState & { url: string } {
    return { ...this.current, url: this.origin + FEED_PATH };
  }

  configure(body: JsonObject): FeedState {
    const next = { ...this.current };
    if (typeof body.version === 'string') next.version = body.version;
    if (typeof body.notes === 'string') next.notes = body.notes;
    if (typeof body.critical === 'boolean') next.critical = body.critical;
    if (typeof body.tamper === 'boolean') next.tamper = body.tamper;
    if (body.status !== undefined) {
      const s = Number(body.status);
      if (!Number.isInteger(s) || s < 200 || s > 599) throw new Error('status must be an HTTP status');
      next.status = s;
    }
    this.current = next;
    return next;
  }

  manifest(): JsonObject {
    const entry = { url: `${this.origin}/desktop/production/${INSTALLER_NAME}`, signature: Buffer.from(this.signature).toString('base64') };
    const m: JsonObject = {
      version: this.current.version,
      notes: this.current.notes,
      pub_date: '2026-01-15T10:00:00Z',
      platforms: Object.fromEntries(PLATFORM_KEYS.map((k) => [k, entry])),
    };
    if (this.deb) {
      (m.platforms as JsonObject)[DEB_KEY] = {
        url: `${this.origin}/desktop/production/${this.deb.name}`,
        signature: Buffer.from(this.deb.signature).toString('base64'),
      };
    }
    if (this.windows) {
      (m.platforms as JsonObject)[WINDOWS_KEY] = {
        url: `${this.origin}/desktop/production/${this.windows.name}`,
        signature: Buffer.from(this.windows.signature).toString('base64'),
      };
    }
    if (this.current.critical) m.critical = true;
    return m;
  }

  private handle(req: IncomingMessage, res: ServerResponse): void {
    const path = new URL(req.url ?? '/', 'https://127.0.0.1').pathname;
    if (path === FEED_PATH) {
      if (this.current.status !== 200) {
        res.writeHead(this.current.status);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
      res.end(JSON.stringify(this.manifest()));
      return;
    }
    if (path === `/desktop/production/${INSTALLER_NAME}`) {
      const bytes = this.current.tamper ? Buffer.concat([this.installer, Buffer.from('\n# altered\n')]) : this.installer;
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': String(bytes.length) });
      res.end(bytes);
      return;
    }
    for (const file of [this.deb, this.windows]) {
      if (!file || path !== `/desktop/production/${file.name}`) continue;
      // Tampering flips one byte inside the file: same size, wrong signature.
      const bytes = Buffer.from(file.bytes);
      if (this.current.tamper) bytes[bytes.length >> 1] ^= 0xff;
      const type = file === this.deb ? 'application/vnd.debian.binary-package' : 'application/vnd.microsoft.portable-executable';
      res.writeHead(200, { 'Content-Type': type, 'Content-Length': String(bytes.length) });
      res.end(bytes);
      return;
    }
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('Not found');
  }

  /** Starts the HTTPS listener with the development certificate. */
  listen(host: string, port: number): Promise<Server> {
    const server = createServer(
      { key: readFileSync(join(this.keyDir, 'server.key')), cert: readFileSync(join(this.keyDir, 'server.crt')) },
      (req, res) => this.handle(req, res),
    );
    return new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(port, host, () => {
        const addr = server.address();
        const realPort = typeof addr === 'object' && addr ? addr.port : port;
        this.origin = `https://${host.includes(":") ? `[${host}]` : host}:${realPort}`;
        resolve(server);
      });
    });
  }
}
