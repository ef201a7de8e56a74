// Bringing a line of a document's table into view. A long document renders only the lines in view,
// so a line further down has no element until its table has been scrolled to it.
import { nextTick } from 'vue'
import { firstLineError } from './lineErrors'
import type { LineError } from './lineErrors'

/** What a lines table offers for this (PrimeVue's DataTable): its element and its virtual scroller, while it has one. */
export interface LinesTable {
  $el?: Element
  getVirtualScrollerRef?(): { scrollToIndex(index: number): void } | null | undefined
}

// The scroller renders the new range on its scroll event, a frame or two after being told; a page
// that never renders the line gives up after this many frames.
const MAX_FRAMES = 30

const nextFrame = (): Promise<void> => new Promise((resolve) => requestAnimationFrame(() => resolve()))

/**
 * Scrolls line `index` into the middle of the view and answers the element `find` picks in it, or
 * null when the line never rendered one. The element is found again after each frame, since the
 * scroller replaces the rows it shows.
 */
export async function revealLine(table: LinesTable | null, index: number, find: () => HTMLElement | null): Promise<HTMLElement | null> {
  let found = find()
  const scroller = table?.getVirtualScrollerRef?.()
  if (!found && scroller) {
    scroller.scrollToIndex(index)
    for (let frame = 0; frame < MAX_FRAMES && !found; frame += 1) {
      await nextFrame()
      await nextTick()
      found = find()
    }
  }
  found?.scrollIntoView({ block: 'center' })
  return found
}

/**
 * After a refused save, brings the first marked field into the middle of the view: a mark above the
 * lines table comes first; otherwise the first line error, found from `errors` (a long document
 * renders only the lines in view) and shown by `showLine`; failing that, the first mark on the page.
 */
export async function showFirstError(
  page: HTMLElement | null,
  selectors: { mark: string; table: string },
  errors: Readonly<Record<string, string>>,
  showLine: ((error: LineError) => Promise<boolean>) | undefined,
): Promise<void> {
  const marked = page?.querySelector<HTMLElement>(selectors.mark) ?? null
  const table = page?.querySelector(selectors.table) ?? null
  const markedAbove = marked !== null && table !== null && (marked.compareDocumentPosition(table) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0
  const line = firstLineError(errors)
  if (line && !markedAbove && showLine && (await showLine(line))) return
  marked?.scrollIntoView({ block: 'center' })
}
