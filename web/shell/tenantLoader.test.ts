import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createTenantLoader } from './tenantLoader'
import { runSessionResetHooks } from './extensionPoints'

function signIn(tenant: number | string): void {
  localStorage.setItem('auth_token', 't')
  localStorage.setItem('auth_user', JSON.stringify({ id: 1, tenant_id: tenant }))
}

beforeEach(() => {
  localStorage.clear()
  vi.useRealTimers()
})

function deferredFetcher() {
  const resolvers: Array<(v: string[]) => void> = []
  const fetcher = vi.fn(() => new Promise<string[]>((resolve) => resolvers.push(resolve)))
  return { fetcher, resolveNext: (v: string[]) => resolvers.shift()?.(v) }
}

describe('tenant-scoped loader', () => {
  it('shares one fetch, keeps the result per tenant, and refetches for another tenant', async () => {
    signIn(1)
    const { fetcher, resolveNext } = deferredFetcher()
    const loader = createTenantLoader(fetcher)
    const a = loader.load()
    const b = loader.load()
    expect(loader.loading.value).toBe(true)
    resolveNext(['x'])
    await Promise.all([a, b])
    expect(fetcher).toHaveBeenCalledTimes(1)
    expect(loader.data.value).toEqual(['x'])
    expect(loader.loading.value).toBe(false)

    await loader.load()
    expect(fetcher).toHaveBeenCalledTimes(1)

    signIn('2')
    const c = loader.load()
    resolveNext(['y'])
    await c
    expect(fetcher).toHaveBeenCalledTimes(2)
    expect(loader.data.value).toEqual(['y'])
  })

  it('honours the time-to-live, and refresh always fetches', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    signIn(1)
    const fetcher = vi.fn(() => Promise.resolve([1]))
    const loader = createTenantLoader(fetcher, 300_000)
    await loader.load()
    vi.advanceTimersByTime(299_000)
    await loader.load()
    expect(fetcher).toHaveBeenCalledTimes(1)
    vi.advanceTimersByTime(2_000)
    await loader.load()
    expect(fetcher).toHaveBeenCalledTimes(2)
    await loader.refresh()
    expect(fetcher).toHaveBeenCalledTimes(3)
  })

  it('does nothing without a token; a reset drops data and a running fetch', async () => {
    const { fetcher, resolveNext } = deferredFetcher()
    const loader = createTenantLoader(fetcher)
    await loader.load()
    await loader.refresh()
    expect(fetcher).not.toHaveBeenCalled()

    signIn(1)
    const pending = loader.load()
    runSessionResetHooks()
    resolveNext(['late'])
    await pending
    expect(loader.data.value).toBeNull()
    expect(loader.loading.value).toBe(false)
  })
})
