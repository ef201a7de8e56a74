import { parseArgs } from './cli-options.js';
import { startService } from './app.js';

async function main(): Promise<void> {
  let opts;
  try {
    opts = parseArgs(process.argv.slice(2));
  } catch (err) {
    process.stderr.write(`${(err as Error).message}\n`);
    process.exit(2);
  }
  const service = await startService(opts);
  process.stdout.write(`Merova update feed at ${service.feedUrl}\n`);
  if (opts.testFaults) process.stdout.write(`Merova test controls at ${service.apiUrl.replace(/\/api$/, '/__test__/')}\n`);
  process.stdout.write(`Merova demo service listening on ${service.apiUrl}\n`);
  const stop = (): void => {
    service.close().then(() => process.exit(0), () => process.exit(1));
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main().catch((err: unknown) => {
  process.stderr.write(`Merova demo service failed to start: ${(err as Error).message ?? err}\n`);
  process.exit(1);
});
