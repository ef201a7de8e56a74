import { fileURLToPath } from 'node:url';
import { dirname, join, resolve } from 'node:path';
import type { ServiceOptions } from './app.js';

export const SERVICE_ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');

const USAGE = `Usage: npm start -- [--port 8787] [--host 127.0.0.1] [--db PATH] [--seed N] [--size small|bench] [--items N]
                    [--test-faults] [--https-port 8788] [--static DIR] [--update-version X.Y.Z] [--update-deb FILE.deb]
                    [--update-windows FILE.exe]
                    [--access-ttl SECONDS]`;

/** Loopback only: the demo service must never listen on a public interface. */
export function isLoopback(host: string): boolean {
  return host === 'localhost' || host === '::1' || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host);
}

export function parseArgs(argv: string[]): ServiceOptions {
  const opts: ServiceOptions = {
    host: '127.0.0.1', port: 8787, httpsPort: 8788, dbPath: ':memory:', seed: 42, size: 'small', testFaults: false,
    keyDir: join(SERVICE_ROOT, 'dev-keys'), updateVersion: '1.1.0', accessTtlSeconds: 900,
  };
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    const value = (): string => {
      const v = argv[++i];
      if (v === undefined) throw new Error(`${flag} needs a value\n${USAGE}`);
      return v;
    };
    const port = (): number => {
      const n = Number(value());
      if (!Number.isInteger(n) || n < 0 || n > 65535) throw new Error(`${flag} must be a port number (0 picks a free one)`);
      return n;
    };
    switch (flag) {
      case '--port': opts.port = port(); break;
      case '--https-port': opts.httpsPort = port(); break;
      case '--host': opts.host = value(); break;
      case '--db': opts.dbPath = resolve(value()); break;
      case '--seed': {
        opts.seed = Number(value());
        if (!Number.isInteger(opts.seed)) throw new Error('--seed must be an integer');
        break;
      }
      case '--size': {
        const s = value();
        if (s !== 'small' && s !== 'bench') throw new Error('--size must be small or bench');
        opts.size = s;
        break;
      }
      case '--items': {
        opts.itemCount = Number(value());
        if (!Number.isInteger(opts.itemCount) || opts.itemCount < 1) throw new Error('--items must be a positive integer');
        break;
      }
      case '--test-faults': opts.testFaults = true; break;
      case '--static': opts.staticDir = resolve(value()); break;
      case '--update-version': opts.updateVersion = value(); break;
      case '--update-deb': opts.updateDeb = resolve(value()); break;
      case '--update-windows': opts.updateWindows = resolve(value()); break;
      case '--access-ttl': {
        opts.accessTtlSeconds = Number(value());
        if (!(opts.accessTtlSeconds >= 1)) throw new Error('--access-ttl must be at least 1 second');
        break;
      }
      case '--help': case '-h': throw new Error(USAGE);
      default: throw new Error(`Unknown option ${flag}\n${USAGE}`);
    }
  }
  if (!isLoopback(opts.host)) throw new Error(`--host must be a loopback address (127.0.0.1, ::1 or localhost), not ${opts.host}`);
  return opts;
}
