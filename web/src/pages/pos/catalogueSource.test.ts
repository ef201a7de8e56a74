import { describe, expect, it } from 'vitest'
import { readingAhead } from './catalogueSource'
import type { CatalogueCache } from './catalogueSource'

/** A kept copy whose pages are let out one at a time by the test; `read` ends after the last or at `fails`. */
function keptCopy(pages: number[][], fails?: Error) {
  const gates: Array<() => void> = []
  let pagesRead = 0
  const cache: CatalogueCache = {
    async read(onPage) {
      for (const page of pages) {
        await new Promise<void>((resolve) => gates.push(resolve))
        onPage(page.map((id) => ({ id })))
        pagesRead += 1
      }
      if (fails) throw fails
    },
    catchUp: () => Promise.resolve(),
  }
  const step = async (): Promise<void> => {
    while (gates.length === 0) await Promise.resolve()
    gates.shift()?.()
    await new Promise((resolve) => setTimeout(resolve, 0))
  }
  return { cache, step, pagesRead: () => pagesRead }
}

const ids = (records: unknown[]) => records.map((r) => (r as { id: number }).id)

describe('reading the kept catalogue ahead of its reader', () => {
  it('hands over the pages read before the reader came, then the rest, each once and in order', async () => {
    const kept = keptCopy([[1, 2], [3], [4, 5]])
    const ahead = readingAhead(kept.cache)
    await kept.step()
    await kept.step()
    const seen: number[][] = []
    const reading = ahead.read((records) => seen.push(ids(records)))
    expect(seen).toEqual([[1, 2], [3]])
    await kept.step()
    await reading
    expect(seen).toEqual([[1, 2], [3], [4, 5]])
  })

  it("lets the reader see the kept copy's failure", async () => {
    const kept = keptCopy([[1]], new Error('Local store is locked.'))
    const ahead = readingAhead(kept.cache)
    await kept.step()
    await expect(ahead.read(() => undefined)).rejects.toThrow('Local store is locked.')
  })

  it('stops reading once dropped', async () => {
    const kept = keptCopy([[1], [2], [3]])
    const ahead = readingAhead(kept.cache)
    await kept.step()
    ahead.drop()
    await kept.step()
    expect(kept.pagesRead()).toBe(1)
  })
})
