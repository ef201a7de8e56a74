import { afterEach, describe, expect, it, vi } from 'vitest'
import { registerShortcut } from './shortcuts'

const offs: Array<() => void> = []
afterEach(() => offs.splice(0).forEach((off) => off()))

function press(target: EventTarget, key: string, mods: KeyboardEventInit = {}): KeyboardEvent {
  const e = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods })
  target.dispatchEvent(e)
  return e
}

describe('shortcut registry', () => {
  it.each([
    ['plain key on the page', 'body', false, true],
    ['plain key in a text field', 'input', false, false],
    ['text-field shortcut in a text field', 'input', true, true],
    ['plain key in a contenteditable', 'editable', false, false],
  ])('%s fires: %s', (_name, where, inTextFields, fires) => {
    document.body.innerHTML = '<input><div contenteditable="true"></div>'
    const target = where === 'input' ? document.querySelector('input')! : where === 'editable' ? document.querySelector('div')! : document.body
    if (where === 'editable') Object.defineProperty(target, 'isContentEditable', { value: true })
    const run = vi.fn()
    offs.push(registerShortcut({ matches: (e) => e.key === 'k', run, inTextFields }))
    const e = press(target, 'k')
    expect(run).toHaveBeenCalledTimes(fires ? 1 : 0)
    expect(e.defaultPrevented).toBe(fires)
  })

  it('the first matching shortcut wins, all share one listener, and unregistering leaves none', () => {
    const add = vi.spyOn(document, 'addEventListener')
    const remove = vi.spyOn(document, 'removeEventListener')
    const first = vi.fn()
    const second = vi.fn()
    const offFirst = registerShortcut({ matches: (e) => e.key === 'x', run: first })
    const offSecond = registerShortcut({ matches: (e) => e.key === 'x' || e.key === 'y', run: second })
    press(document.body, 'x')
    press(document.body, 'y')
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([1, 1])
    expect(add.mock.calls.filter(([type]) => type === 'keydown')).toHaveLength(1)

    offFirst()
    press(document.body, 'x')
    expect(second).toHaveBeenCalledTimes(2)
    offSecond()
    expect(remove.mock.calls.filter(([type]) => type === 'keydown')).toHaveLength(1)
    press(document.body, 'x')
    expect(second).toHaveBeenCalledTimes(2)
  })
})
