import { describe, expect, it } from 'vitest'
import { computed, reactive } from 'vue'
import { useDocumentLines } from './useDocumentLines'

interface Line {
  quantity: number
}

describe('document lines', () => {
  // Which readers work again after an edit of line 0: [line 0's reader, line 1's reader, the sum].
  it.each<[string, (l: ReturnType<typeof setup>) => void, [number, number, number]]>([
    ['an edit of line 0 reaches its own reader and the sum', (s) => { s.doc.items[0].quantity = 5; s.lines.touched(s.doc.items[0]) }, [2, 1, 2]],
    ['a line appended reaches the sum only', (s) => s.doc.items.push(...s.lines.adopt([{ quantity: 4 }])), [1, 1, 2]],
    ['a change not announced reaches nobody (lines are not deeply reactive)', (s) => { s.doc.items[1].quantity = 9 }, [1, 1, 1]],
  ])('%s', (_, edit, runs) => {
    const s = setup()
    edit(s)
    void s.first.value
    void s.second.value
    void s.sum.value
    expect(s.runs).toEqual(runs)
  })

  it('the sum reads the figures of each line once per edit of that line', () => {
    const s = setup()
    expect(s.sum.value).toBe(5)
    s.doc.items[0].quantity = 10
    s.lines.touched(s.doc.items[0])
    expect(s.sum.value).toBe(13)
    expect(s.worked).toEqual([2, 1])
  })
})

function setup() {
  const lines = useDocumentLines<Line>()
  const doc = reactive({ items: lines.adopt([{ quantity: 2 }, { quantity: 3 }]) })
  const runs: [number, number, number] = [0, 0, 0]
  const worked = [0, 0]
  const cache = lines.cache((l) => {
    worked[doc.items.indexOf(l)] += 1
    return l.quantity
  })
  const first = computed(() => (runs[0] += 1, lines.seen(doc.items[0]).quantity))
  const second = computed(() => (runs[1] += 1, lines.seen(doc.items[1]).quantity))
  const sum = computed(() => {
    runs[2] += 1
    void lines.edits.value
    return doc.items.reduce((t, l) => t + cache.of(l), 0)
  })
  void first.value
  void second.value
  void sum.value
  return { lines, doc, runs, worked, first, second, sum }
}
