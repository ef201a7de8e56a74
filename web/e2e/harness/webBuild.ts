import { spawnSync } from 'node:child_process'
import { webDir } from './paths'

/** Production build of the web UI pointed at the given API, into its own folder. */
export function buildWeb(apiBaseUrl: string, siteUrl: string, outDir: string): void {
  const result = spawnSync('npx', ['vite', 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'warn'], {
    cwd: webDir,
    env: { ...process.env, VITE_API_BASE_URL: apiBaseUrl, VITE_SITE_URL: siteUrl, VITE_E2E_HOOKS: '1' },
    stdio: ['ignore', 'inherit', 'inherit'],
  })
  if (result.status !== 0) throw new Error(`web build failed (exit ${result.status})`)
}
