// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest'
import { undoLateRefocus } from './undoLateRefocus'

function fields(): { item: HTMLInputElement; qty: HTMLInputElement } {
  document.body.innerHTML = '<input id="item"><input id="qty">'
  return { item: document.getElementById('item') as HTMLInputElement, qty: document.getElementById('qty') as HTMLInputElement }
}

/** What the AutoComplete does in its deferred hide: before-hide, then focus on its input. */
function lateHide(item: HTMLInputElement): void {
  undoLateRefocus('item')
  item.focus()
}

const microtasks = () => new Promise<void>((r) => queueMicrotask(r))

describe('undoLateRefocus', () => {
  afterEach(() => (document.body.innerHTML = ''))

  it.each([
    { name: 'the user tabbed on before the late focus: back to qty', moveTo: 'qty', hides: 1, expected: 'qty' },
    { name: 'Enter then Tab before either hide: two late focuses, both undone', moveTo: 'qty', hides: 2, expected: 'qty' },
    { name: 'nobody moved: the item field keeps focus', moveTo: null, hides: 1, expected: 'item' },
  ])('$name', async ({ moveTo, hides, expected }) => {
    const { item, qty } = fields()
    item.focus()
    if (moveTo) qty.focus()
    for (let i = 0; i < hides; i += 1) {
      lateHide(item)
      await microtasks()
    }
    expect(document.activeElement?.id).toBe(expected)
  })

  it('a deliberate focus on the item field after the hide stays there, however soon', async () => {
    const { item, qty } = fields()
    qty.focus()
    lateHide(item)
    await microtasks()
    item.focus()
    await microtasks()
    expect(document.activeElement).toBe(item)
  })

  it('does not hand focus to a field that has left the page, nor fail for a missing field', async () => {
    const { item, qty } = fields()
    qty.focus()
    undoLateRefocus('item')
    qty.remove()
    item.focus()
    await microtasks()
    expect(document.activeElement).toBe(item)
    expect(() => undoLateRefocus('missing')).not.toThrow()
  })
})
