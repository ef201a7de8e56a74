// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest'
import { keepFocusAfterPick } from './keepFocusAfterPick'

const tasks = (n: number) => Array.from({ length: n }).reduce<Promise<void>>((p) => p.then(() => new Promise((r) => setTimeout(r, 0))), Promise.resolve())

function fields(): { item: HTMLInputElement; qty: HTMLInputElement } {
  document.body.innerHTML = '<input id="item"><input id="qty">'
  return { item: document.getElementById('item') as HTMLInputElement, qty: document.getElementById('qty') as HTMLInputElement }
}

// `late` stands for the AutoComplete's own focus, scheduled after the pick handler returns.
describe('keepFocusAfterPick', () => {
  afterEach(() => (document.body.innerHTML = ''))

  it.each([
    { name: 'the user tabbed on before the late focus: stays on qty', moveTo: 'qty', expected: 'qty' },
    { name: 'nobody moved: the item field keeps focus', moveTo: null, expected: 'item' },
  ])('$name', async ({ moveTo, expected }) => {
    const { item, qty } = fields()
    item.focus()
    keepFocusAfterPick('item')
    const late = new Promise<void>((r) => setTimeout(() => (item.focus(), r()), 0))
    if (moveTo) qty.focus()
    await late
    await tasks(2)
    expect(document.activeElement?.id).toBe(expected)
  })

  it('Enter then Tab before either late focus: the option is picked twice and both late focuses are handed back', async () => {
    const { item, qty } = fields()
    item.focus()
    keepFocusAfterPick('item')
    const late = [new Promise<void>((r) => setTimeout(() => (item.focus(), r()), 0))]
    keepFocusAfterPick('item')
    late.push(new Promise<void>((r) => setTimeout(() => (item.focus(), r()), 0)))
    qty.focus()
    await Promise.all(late)
    await tasks(2)
    expect(document.activeElement).toBe(qty)
    // Both windows closed: the field can be chosen again.
    item.focus()
    expect(document.activeElement).toBe(item)
  })

  it('is gone once the window has passed: a later deliberate focus on the item field stays there', async () => {
    const { item, qty } = fields()
    item.focus()
    keepFocusAfterPick('item')
    await tasks(3)
    qty.focus()
    item.focus()
    expect(document.activeElement).toBe(item)
  })

  it('does nothing for a field that is not on the page', () => {
    expect(() => keepFocusAfterPick('missing')).not.toThrow()
  })
})
