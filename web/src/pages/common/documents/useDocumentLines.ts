// The lines of a long document as plain objects with an edit counter each. A deep reactive line list
// makes every reader of any line (totals, guards, the table's virtual scroller, watchers) walk all of
// them on every keystroke; here a line's readers follow that line's counter, and the sums follow one
// counter for all lines and re-add figures kept per line, so an edit costs the work of its own line.
import { markRaw, shallowRef } from 'vue'
import type { ShallowRef } from 'vue'

/** Figures of each line, worked out again only after that line is edited. */
export interface LineFigureCache<L extends object, F> {
  of(line: L): F
}

export interface DocumentLines<L extends object> {
  /** Takes lines out of Vue's deep reactivity (their readers go through `seen`); returns the same array. */
  adopt<T extends readonly L[]>(lines: T): T
  /** The line, read so that the caller (a table cell, a computed) follows its edits. */
  seen(line: L): L
  /** The line was changed in place: its readers and the sums run again. */
  touched(line: L): void
  /**
   * A key of the line's own for as long as it lives. A table keyed by position hands a row's elements
   * (and the focus in them) to another line when a long document scrolls; by this key they stay with theirs.
   */
  keyOf(line: L): string
  /** Counts every line edit; what sums all lines reads it once instead of each line's fields. */
  edits: Readonly<ShallowRef<number>>
  /** A cache of per-line figures; make a new one when what `work` reads besides the line changes. */
  cache<F>(work: (line: L) => F): LineFigureCache<L, F>
}

export function useDocumentLines<L extends object>(): DocumentLines<L> {
  const counters = new WeakMap<L, ShallowRef<number>>()
  // The same count, kept outside reactivity: a cache compares it without making every line a dependency.
  const revisions = new WeakMap<L, number>()
  const edits = shallowRef(0)
  const keys = new WeakMap<L, string>()
  let lastKey = 0
  const counterOf = (line: L): ShallowRef<number> => {
    let c = counters.get(line)
    if (!c) counters.set(line, (c = shallowRef(0)))
    return c
  }
  return {
    adopt(lines) {
      for (const line of lines) markRaw(line)
      return lines
    },
    seen(line) {
      void counterOf(line).value
      return line
    },
    touched(line) {
      revisions.set(line, (revisions.get(line) ?? 0) + 1)
      counterOf(line).value += 1
      edits.value += 1
    },
    keyOf(line) {
      let key = keys.get(line)
      if (key === undefined) keys.set(line, (key = String(++lastKey)))
      return key
    },
    edits,
    cache<F>(work: (line: L) => F): LineFigureCache<L, F> {
      const kept = new WeakMap<L, { revision: number; figures: F }>()
      return {
        of(line) {
          const revision = revisions.get(line) ?? 0
          const hit = kept.get(line)
          if (hit && hit.revision === revision) return hit.figures
          const figures = work(line)
          kept.set(line, { revision, figures })
          return figures
        },
      }
    },
  }
}
