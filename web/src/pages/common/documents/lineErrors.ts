// Where the first marked field of a document's lines is. A long document renders only the lines in
// view, so the first error cannot be found by looking for a marked element: it is worked out from
// the field errors (keyed `items.{line}.{field}`) and the line is brought into view first.

/** The fields of a line in the order its row shows them. */
export const LINE_FIELDS = ['item_id', 'unit_id', 'quantity', 'unit_price'] as const

export interface LineError {
  /** The line's position (0-based). */
  index: number
  field: string
}

const LINE_KEY = /^items\.(\d+)\.(.+)$/

/**
 * The first line with an error and its first marked field in row order (a field the row does not
 * know comes after those it does); null when no line has an error.
 */
export function firstLineError(errors: Readonly<Record<string, string>>, fields: readonly string[] = LINE_FIELDS): LineError | null {
  const rank = (field: string): number => {
    const at = fields.indexOf(field)
    return at === -1 ? fields.length : at
  }
  let first: LineError | null = null
  for (const key of Object.keys(errors)) {
    const match = LINE_KEY.exec(key)
    if (!match) continue
    const found = { index: Number(match[1]), field: match[2] }
    if (!first || found.index < first.index || (found.index === first.index && rank(found.field) < rank(first.field))) first = found
  }
  return first
}
