import { describe, expect, it } from 'vitest'
import { typedLikeScanner } from './posScan'

describe('scanner detection', () => {
  it.each<[string, number[], boolean]>([
    ['three keys 35 ms apart', [0, 35, 70], true],
    ['eight keys 10 ms apart', [0, 10, 20, 30, 40, 50, 60, 70], true],
    ['three keys averaging 36 ms', [0, 36, 72], false],
    ['two fast keys are too few', [0, 5], false],
    ['a person typing', [0, 180, 320, 510], false],
    ['nothing typed', [], false],
  ])('%s', (_name, times, expected) => {
    expect(typedLikeScanner(times)).toBe(expected)
  })
})
