import type { Server } from 'node:http';
import type { Server as HttpsServer } from 'node:https';
import { openDb, isSeeded, syncClockWithDb, type Db } from './store/db.js';
import { SettingsStore } from './store/settings.js';
import { settingsDefaults } from './store/settings-defaults.js';
import { Router } from './http/router.js';
import { ok } from './http/context.js';
import { createApiServer } from './server.js';
import { Faults } from './http/faults.js';
import { UpdateFeed } from './update-feed.js';
import { setAccessTtl } from './auth/sessions.js';
import { registerAuthRoutes } from './auth/routes.js';
import { registerDeletions } from './handlers/deletions.js';
import { registerSalesInvoices } from './handlers/sales-invoices.js';
import { registerPurchaseInvoices } from './handlers/purchase-invoices.js';
import { registerPos } from './handlers/pos.js';
import { registerStock } from './handlers/stock.js';
import { registerMasters } from './handlers/masters.js';
import { registerPayments } from './handlers/payments.js';
import { registerGeneric } from './handlers/generic.js';
import { registerSettings } from './handlers/settings.js';
import { seedAll, type SeedSize } from './seed/index.js';
import { now } from './store/clock.js';

export interface ServiceOptions {
  host: string;
  port: number;
  httpsPort: number;
  dbPath: string;
  seed: number;
  size: SeedSize;
  /** Items of the main business (default 300). */
  itemCount?: number;
  testFaults: boolean;
  staticDir?: string;
  keyDir: string;
  updateVersion: string;
  /** A signed Debian package (FILE.minisig beside it) offered to installed copies. */
  updateDeb?: string;
  /** A signed Windows installer (FILE.minisig beside it) offered under windows-x86_64-nsis. */
  updateWindows?: string;
  accessTtlSeconds: number;
}

export interface RunningService {
  db: Db;
  apiUrl: string;
  feedUrl: string;
  port: number;
  httpsPort: number;
  close(): Promise<void>;
}

function buildRouter(db: Db, settings: SettingsStore): Router {
  const router = new Router();
  router.add('GET', 'health', () => ok({ status: 'ok', time: now().toISOString() }), { public: true });
  registerAuthRoutes(router, db, settings);
  registerDeletions(router, db);
  registerSalesInvoices(router, db, settings);
  registerPurchaseInvoices(router, db, settings);
  registerPos(router, db, settings);
  registerStock(router, db);
  registerMasters(router, db);
  registerPayments(router, db);
  registerSettings(router, db, settings);
  registerGeneric(router, db, settings);
  return router;
}

const listen = (server: Server | HttpsServer, port: number, host: string): Promise<number> =>
  new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const addr = server.address();
      resolve(typeof addr === 'object' && addr ? addr.port : port);
    });
  });

/** Opens (and seeds) the database and starts the API and the update feed on loopback. */
export async function startService(opts: ServiceOptions): Promise<RunningService> {
  setAccessTtl(opts.accessTtlSeconds);
  const db = openDb(opts.dbPath);
  const settings = new SettingsStore(db, settingsDefaults);
  if (!isSeeded(db)) seedAll(db, settings, opts.seed, opts.size, opts.itemCount);
  syncClockWithDb(db);
  const feed = new UpdateFeed(opts.keyDir, opts.updateVersion, opts.updateDeb, opts.updateWindows);
  const faults = new Faults();
  const api = createApiServer({
    db, router: buildRouter(db, settings), staticDir: opts.staticDir,
    testHooks: opts.testFaults ? { db, faults, feed } : undefined,
  });
  const port = await listen(api, opts.port, opts.host);
  const feedServer = await feed.listen(opts.host, opts.httpsPort);
  const httpsPort = Number(new URL(feed.state().url).port);
  const hostPart = opts.host.includes(':') ? `[${opts.host}]` : opts.host;
  return {
    db,
    apiUrl: `http://${hostPart}:${port}/api`,
    feedUrl: feed.state().url,
    port,
    httpsPort,
    close: async () => {
      faults.releaseAll();
      api.closeAllConnections();
      feedServer.closeAllConnections();
      await Promise.all([new Promise((r) => api.close(r)), new Promise((r) => feedServer.close(r))]);
      db.close();
    },
  };
}
