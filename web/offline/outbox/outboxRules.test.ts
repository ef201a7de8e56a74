import { describe, expect, it } from 'vitest'
import { classifyUploadFailure, freshLocalId, invoiceIdOf, provisionalReference, randomUuid, referenceOf, toCounts } from './outboxRules'

describe('provisional reference', () => {
  it.each([
    ['3f2a9c1e-0000-4000-8000-000000000000', 'OFF-3F2A9C'],
    ['abcdef12-3456-4789-8abc-def012345678', 'OFF-ABCDEF'],
    ['0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3', 'OFF-0A1B2C'],
  ])('%s gives %s', (localId, reference) => {
    expect(provisionalReference(localId)).toBe(reference)
  })

  it.each<[string, string[], string[], string]>([
    ['nothing held', [], ['3f2a9c1e-0000-4000-8000-000000000000'], '3f2a9c1e-0000-4000-8000-000000000000'],
    ['the first one is held', ['OFF-3F2A9C'], ['3f2a9cff-0000-4000-8000-000000000000', 'abcdef12-3456-4789-8abc-def012345678'], 'abcdef12-3456-4789-8abc-def012345678'],
    ['two are held', ['OFF-3F2A9C', 'OFF-ABCDEF'], ['3f2a9c00-0000-4000-8000-000000000000', 'abcdef00-0000-4000-8000-000000000000', '0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3'], '0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3'],
  ])('a new local id: %s', (_label, held, made, expected) => {
    const queue = [...made]
    expect(freshLocalId(new Set(held), () => queue.shift()!)).toBe(expected)
    expect(queue).toEqual([])
  })

  it('gives up rather than reuse a held reference', () => {
    expect(() => freshLocalId(new Set(['OFF-3F2A9C']), () => '3f2a9c00-0000-4000-8000-000000000000', 3)).toThrow('Could not make a new offline reference')
  })

  it.each<[string, Parameters<typeof referenceOf>[0], string]>([
    ['the slip keeps it', { localId: '3f2a9c1e-0000-4000-8000-000000000000', payload: { invoice: {}, slip: { reference: 'OFF-0A1B2C' } } }, 'OFF-0A1B2C'],
    ['no slip reference', { localId: '3f2a9c1e-0000-4000-8000-000000000000', payload: { invoice: {}, slip: {} } }, 'OFF-3F2A9C'],
    ['no payload', { localId: 'abcdef12-3456-4789-8abc-def012345678', payload: null }, 'OFF-ABCDEF'],
  ])('the reference a sale was printed with: %s', (_label, entry, reference) => {
    expect(referenceOf(entry)).toBe(reference)
  })

  it('random ids are version-4 UUIDs, also without crypto.randomUUID', () => {
    const v4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/
    expect(randomUuid()).toMatch(v4)
    const original = crypto.randomUUID
    Object.defineProperty(crypto, 'randomUUID', { value: undefined, configurable: true })
    try {
      const ids = new Set(Array.from({ length: 50 }, () => randomUuid()))
      for (const id of ids) expect(id).toMatch(v4)
      expect(ids.size).toBe(50)
    } finally {
      Object.defineProperty(crypto, 'randomUUID', { value: original, configurable: true })
    }
  })
})

describe('upload failure classification', () => {
  it.each<[string, unknown, ReturnType<typeof classifyUploadFailure>]>([
    ['400 with text', { message: 'Customer is required.', status: 400 }, { outcome: 'failed', message: 'Customer is required.' }],
    ['422 with empty text', { message: '', status: 422 }, { outcome: 'failed', message: 'Sale could not be synced' }],
    ['499 with blank text', { message: '  ', status: 499 }, { outcome: 'failed', message: 'Sale could not be synced' }],
    ['409', { message: 'Duplicate request.', status: 409 }, { outcome: 'stop' }],
    ['500', { message: 'Server error.', status: 500 }, { outcome: 'stop' }],
    ['offline refusal (status 0)', { message: 'You are offline.', status: 0 }, { outcome: 'stop' }],
    ['no status', { message: 'Network Error' }, { outcome: 'stop' }],
    ['not an error object', 'boom', { outcome: 'stop' }],
    ['3xx', { message: 'Moved', status: 302 }, { outcome: 'stop' }],
  ])('%s', (_label, error, expected) => {
    expect(classifyUploadFailure(error)).toEqual(expected)
  })
})

describe('answer shaping', () => {
  it.each<[unknown, string | null]>([
    [{ invoice_id: 'INV-0007' }, 'INV-0007'],
    [{ invoice_id: 42 }, '42'],
    [{ invoice_id: null, draft_id: 9 }, null],
    [{ invoice_id: '' }, null],
    [undefined, null],
  ])('invoice id of %j is %j', (data, expected) => {
    expect(invoiceIdOf(data)).toBe(expected)
  })

  it.each<[unknown, { pending: number; failed: number }]>([
    [{ pending: 3, failed: 1 }, { pending: 3, failed: 1 }],
    [{ pending: -1, failed: 'x' }, { pending: 0, failed: 0 }],
    [null, { pending: 0, failed: 0 }],
  ])('counts of %j', (value, expected) => {
    expect(toCounts(value)).toEqual(expected)
  })
})
