import { describe, expect, it } from 'vitest'
import { MAX_AMOUNT, MAX_QUANTITY, plainDecimal } from './plainNumber'

describe('plain decimals in amount and quantity fields', () => {
  it.each<[unknown, number, number | null]>([
    ['12', MAX_QUANTITY, 12],
    [' 3 ', MAX_QUANTITY, 3],
    ['12.50', MAX_AMOUNT, 12.5],
    ['.5', MAX_QUANTITY, 0.5],
    ['2.', MAX_QUANTITY, 2],
    ['007', MAX_QUANTITY, 7],
    ['0', MAX_AMOUNT, 0],
    [2.25, MAX_QUANTITY, 2.25],
    ['999999999.99', MAX_AMOUNT, 999999999.99],
    ['1000000000', MAX_AMOUNT, null],
    ['999999', MAX_QUANTITY, 999999],
    ['1000000', MAX_QUANTITY, null],
    ['0x10', MAX_QUANTITY, null],
    ['1e1', MAX_QUANTITY, null],
    ['1e308', MAX_AMOUNT, null],
    [1e308, MAX_AMOUNT, null],
    ['Infinity', MAX_AMOUNT, null],
    [Number.POSITIVE_INFINITY, MAX_AMOUNT, null],
    [Number.NaN, MAX_AMOUNT, null],
    ['-1', MAX_AMOUNT, null],
    [-1, MAX_AMOUNT, null],
    ['+2', MAX_QUANTITY, null],
    ['1,000', MAX_AMOUNT, null],
    ['', MAX_AMOUNT, null],
    ['.', MAX_AMOUNT, null],
    ['1.2.3', MAX_AMOUNT, null],
    [null, MAX_AMOUNT, null],
  ])('%j (at most %d) → %j', (input, max, expected) => {
    expect(plainDecimal(input, max)).toBe(expected)
  })
})
