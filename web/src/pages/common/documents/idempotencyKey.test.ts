import { describe, expect, it } from 'vitest'
import { idempotencyKeeper } from './idempotencyKey'
import type { WriteKind } from './idempotencyKey'

const BODY = '{"total":100}'

describe('idempotency key of a save', () => {
  // After the first attempt fails with `status`, is the retry of the same body sent under the same key?
  it.each<[WriteKind, number | undefined, boolean]>([
    ['create', 409, true],
    ['create', undefined, true], // no answer: the first attempt may be stored
    ['create', 500, true],
    ['create', 503, true],
    ['create', 422, false],
    ['create', 400, false],
    ['create', 403, false],
    ['update', 422, true],
    ['update', undefined, true],
  ])('%s failed with %s: same key on retry = %s', (kind, status, same) => {
    let n = 0
    const keeper = idempotencyKeeper(() => `k${++n}`)
    const first = keeper.current(BODY)
    keeper.failed(kind, status)
    expect(keeper.current(BODY) === first).toBe(same)
  })

  it('a retry with a changed body is a new write; success drops the key', () => {
    let n = 0
    const keeper = idempotencyKeeper(() => `k${++n}`)
    expect(keeper.current(BODY)).toBe('k1')
    keeper.failed('create', undefined)
    expect(keeper.current('{"total":120}')).toBe('k2')
    keeper.failed('create', undefined)
    expect(keeper.current('{"total":120}')).toBe('k2')
    keeper.succeeded()
    expect(keeper.peek()).toBeNull()
    expect(keeper.current('{"total":120}')).toBe('k3')
  })

  it('a key carried across a reload is reused for the same body only', () => {
    let n = 0
    const before = idempotencyKeeper(() => `k${++n}`)
    before.current(BODY)
    before.failed('create', 409)
    const kept = before.held()
    expect(kept).toEqual({ key: 'k1', body: BODY })

    const after = idempotencyKeeper(() => `fresh${++n}`)
    after.adopt(kept!.key, kept!.body)
    expect(after.current(BODY)).toBe('k1')
    after.failed('create', 409)
    expect(after.current('{"total":120}')).toBe('fresh2')
    after.succeeded()
    expect(after.held()).toBeNull()
  })
})
