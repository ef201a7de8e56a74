import { describe, expect, it } from 'vitest'
import { quantityError, rateError } from './lineLimits'

const TOO_MANY = 'Quantity may not be more than 10,00,000'
const TOO_DEAR = 'Rate may not be more than Rs 1,00,00,000'
const NO_QTY = 'Quantity must be greater than 0'
const NO_RATE = 'Unit price must be positive'

describe('line limits', () => {
  it.each([
    { quantity: 1, expected: null },
    { quantity: 0.01, expected: null },
    { quantity: 1_000_000, expected: null },
    { quantity: 1_000_000.001, expected: TOO_MANY },
    // The fault as found: a price's worth of digits typed into the quantity.
    { quantity: 1e9, expected: TOO_MANY },
    { quantity: Infinity, expected: TOO_MANY },
    { quantity: 0.009, expected: NO_QTY },
    { quantity: 0, expected: NO_QTY },
    { quantity: -3, expected: NO_QTY },
    { quantity: NaN, expected: NO_QTY },
    { quantity: null, expected: NO_QTY },
  ])('quantity $quantity', ({ quantity, expected }) => {
    expect(quantityError(quantity)).toBe(expected)
  })

  it.each([
    { rate: 0, expected: null },
    { rate: 118, expected: null },
    { rate: 10_000_000, expected: null },
    { rate: 10_000_000.01, expected: TOO_DEAR },
    { rate: 118e9, expected: TOO_DEAR },
    { rate: -0.01, expected: NO_RATE },
    { rate: NaN, expected: NO_RATE },
    { rate: null, expected: NO_RATE },
  ])('rate $rate', ({ rate, expected }) => {
    expect(rateError(rate)).toBe(expected)
  })
})
