import { defineConfig } from 'vitest/config'
import { harnessAliases } from './aliases'

// The outbox soak runs on demand (bench/outbox_soak.sh), never in the test command.
export default defineConfig({
  resolve: { alias: harnessAliases },
  test: {
    include: ['offline/outbox/soak/*.soak.ts'],
    environment: 'jsdom',
    testTimeout: 4 * 60 * 60 * 1000,
    hookTimeout: 180_000,
  },
})
