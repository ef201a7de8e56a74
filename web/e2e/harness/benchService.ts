import { mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { join } from 'node:path'
import { tmpRoot } from './paths'
import { freeLoopbackPort } from './ports'
import { startService } from './service'
import { buildWeb } from './webBuild'

export interface SeededService {
  origin: string
  close(): Promise<void>
}

/** The demo service with a benchmark seed (`size`, `items`), serving a web build made for its own port (a free one unless given). */
export async function startSeededService(size: string, items: number, fixedPort?: number): Promise<SeededService> {
  const port = fixedPort ?? (await freeLoopbackPort())
  const origin = `http://127.0.0.1:${port}`
  mkdirSync(tmpRoot, { recursive: true })
  const dist = mkdtempSync(join(tmpRoot, 'bench-dist-'))
  const dbDir = mkdtempSync(join(tmpRoot, 'bench-db-'))
  buildWeb(`${origin}/api`, origin, dist)
  const seeded = Date.now()
  const service = await startService(port, dist, ['--size', size, '--items', String(items), '--db', join(dbDir, 'bench.db')])
  console.log(`[bench] service seeded and started in ${((Date.now() - seeded) / 1000).toFixed(1)} s (size ${size}, ${items} items)`)
  return {
    origin,
    async close() {
      await service.stop()
      rmSync(dist, { recursive: true, force: true })
      rmSync(dbDir, { recursive: true, force: true })
    },
  }
}
