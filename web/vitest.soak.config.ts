import { defineConfig } from 'vitest/config'
import { harnessAliases } from './aliases'

// The outbox soak runs on demand (bench/outbox/soak.sh), never in the test command.
export default defineConfig({
  // pinia resolves from web/ for the soak, which lives outside it.
  resolve: { alias: harnessAliases, dedupe: ['pinia'] },
  server: { fs: { allow: ['..'] } },
  test: {
    dir: '..',
    include: ['bench/outbox/*.soak.ts'],
    environment: 'jsdom',
    testTimeout: 4 * 60 * 60 * 1000,
    hookTimeout: 180_000,
  },
})
