import { spawnSync } from 'node:child_process'
import { cpSync, readFileSync, readdirSync, writeFileSync } from 'node:fs'
import { extname, join } from 'node:path'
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

/** A copy of a build whose API and site addresses point at another origin (a second service of one test file). */
export function retargetBuild(distDir: string, fromOrigin: string, toOrigin: string, outDir: string): void {
  cpSync(distDir, outDir, { recursive: true })
  const walk = (dir: string): void => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name)
      if (entry.isDirectory()) walk(path)
      else if (['.js', '.html'].includes(extname(entry.name))) {
        const text = readFileSync(path, 'utf8')
        if (text.includes(fromOrigin)) writeFileSync(path, text.split(fromOrigin).join(toOrigin))
      }
    }
  }
  walk(outDir)
}
