import { describe, expect, it } from 'vitest'
import { firstLineError } from './lineErrors'
import type { LineError } from './lineErrors'

describe('first line error', () => {
  it.each<{ name: string; errors: Record<string, string>; expected: LineError | null }>([
    { name: 'no errors', errors: {}, expected: null },
    { name: 'header and "no items" errors only', errors: { vendor_id: 'x', items: 'x', fare: 'x' }, expected: null },
    { name: 'one line', errors: { warehouse_id: 'x', 'items.7.quantity': 'x' }, expected: { index: 7, field: 'quantity' } },
    // Keys compare as numbers: line 10 comes after line 9, though "items.10" sorts before "items.9".
    { name: 'line 10 after line 9', errors: { 'items.10.quantity': 'x', 'items.9.unit_price': 'x' }, expected: { index: 9, field: 'unit_price' } },
    { name: 'a later line found first', errors: { 'items.120.quantity': 'x', 'items.3.unit_price': 'x' }, expected: { index: 3, field: 'unit_price' } },
    // Within a line, the field shown first in the row, whatever order the errors were found in.
    { name: 'rate found before quantity', errors: { 'items.4.unit_price': 'x', 'items.4.quantity': 'x' }, expected: { index: 4, field: 'quantity' } },
    { name: 'unit before quantity', errors: { 'items.4.quantity': 'x', 'items.4.unit_id': 'x' }, expected: { index: 4, field: 'unit_id' } },
    // A server's answer may name a field the row has no place for: it still names the line.
    { name: 'a field the row does not know', errors: { 'items.2.tax_id': 'x' }, expected: { index: 2, field: 'tax_id' } },
    { name: 'known field before an unknown one', errors: { 'items.2.tax_id': 'x', 'items.2.unit_price': 'x' }, expected: { index: 2, field: 'unit_price' } },
    { name: 'not a line key', errors: { 'items.x.quantity': 'x', 'itemsx.1.quantity': 'x' }, expected: null },
  ])('$name', ({ errors, expected }) => {
    expect(firstLineError(errors)).toEqual(expected)
  })
})
