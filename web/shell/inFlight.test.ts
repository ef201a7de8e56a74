import { beforeEach, describe, expect, it, vi } from 'vitest'
import { shareInFlight } from './inFlight'

function signIn(tenant: number): void {
  localStorage.setItem('auth_user', JSON.stringify({ id: 1, tenant_id: tenant }))
}

beforeEach(() => localStorage.clear())

describe('shared in-flight reads', () => {
  it('joins the same read of the same tenant, never another tenant’s, and starts afresh once settled', async () => {
    const resolvers: Array<(v: string) => void> = []
    const start = vi.fn(() => new Promise<string>((resolve) => resolvers.push(resolve)))
    signIn(1)
    const a = shareInFlight('GET items', start)
    const b = shareInFlight('GET items', start)
    const other = shareInFlight('GET parties', start)
    signIn(2)
    const c = shareInFlight('GET items', start)
    expect(start).toHaveBeenCalledTimes(3)
    resolvers.forEach((resolve, i) => resolve(`answer ${i}`))
    expect(await Promise.all([a, b, other, c])).toEqual(['answer 0', 'answer 0', 'answer 1', 'answer 2'])

    const failing = vi.fn(() => Promise.reject(new Error('down')))
    await expect(shareInFlight('GET items', failing)).rejects.toThrow('down')
    await expect(shareInFlight('GET items', failing)).rejects.toThrow('down')
    expect(failing).toHaveBeenCalledTimes(2)
  })
})
