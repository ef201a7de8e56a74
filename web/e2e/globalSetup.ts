import { mkdirSync } from 'node:fs'
import { join } from 'node:path'
import type { TestProject } from 'vitest/node'
import { serviceAvailable, tmpRoot } from './harness/paths'
import { freeLoopbackPort } from './harness/ports'
import { startService } from './harness/service'
import type { RunningService } from './harness/service'
import { buildWeb } from './harness/webBuild'

declare module 'vitest' {
  export interface ProvidedContext {
    distDir: string
    apiUrl: string
    serviceOrigin: string
  }
}

let service: RunningService | null = null

/** One build and one demo service for the whole run; the build is pointed at the service's port. */
export async function setup(project: TestProject): Promise<void> {
  mkdirSync(tmpRoot, { recursive: true })
  const port = await freeLoopbackPort()
  const origin = `http://127.0.0.1:${port}`
  const distDir = join(tmpRoot, 'dist')
  buildWeb(`${origin}/api`, origin, distDir)
  project.provide('distDir', distDir)
  if (serviceAvailable()) {
    service = await startService(port, distDir)
    if (service.origin !== origin) throw new Error(`demo service listens on ${service.apiUrl}, expected ${origin}/api`)
  }
  project.provide('apiUrl', `${origin}/api`)
  project.provide('serviceOrigin', service ? service.origin : '')
}

export async function teardown(): Promise<void> {
  await service?.stop()
  service = null
}
