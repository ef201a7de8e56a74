import { defineConfig } from 'vitest/config'
import { harnessAliases } from './aliases'

// Benchmarks on demand (repository folder bench/), with the e2e harness: `npm run bench:sync`, `npm run bench:pos`, `npm run bench:forms`.
export default defineConfig({
  resolve: { alias: harnessAliases },
  server: { fs: { allow: ['..'] } },
  test: {
    dir: '..',
    include: ['bench/sync/**/*.bench.ts', 'bench/pos/**/*.bench.ts', 'bench/forms/**/*.bench.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 3_600_000,
    hookTimeout: 3_600_000,
  },
})
