import { defineConfig } from 'vitest/config'
import { aliases } from './aliases'

export default defineConfig({
  resolve: { alias: aliases },
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    globalSetup: ['e2e/globalSetup.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 180_000,
    // A polled condition often waits on the host, CUPS or the service; on a loaded
    // machine one second is not enough for a page load and a host call.
    expect: { poll: { timeout: 10_000 } },
  },
})
