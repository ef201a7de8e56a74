import { defineConfig } from 'vitest/config'

// The outbox soak runs on demand (bench/outbox_soak.sh), never in the test command.
export default defineConfig({
  test: {
    root: new URL('../../..', import.meta.url).pathname,
    environment: 'jsdom',
    include: ['offline/outbox/soak/*.soak.ts'],
    testTimeout: 4 * 60 * 60 * 1000,
    hookTimeout: 180_000,
  },
})
