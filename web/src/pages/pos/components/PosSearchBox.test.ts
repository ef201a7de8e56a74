import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import PrimeVue from 'primevue/config'
import PosSearchBox from './PosSearchBox.vue'
import { typedLikeScanner } from '../posScan'

// Keystrokes are timed by when they were pressed: a page that was busy handles them in a burst, and
// a person typing 45 ms apart must not be taken for a scanner.

function stamped<T extends Event>(event: T, at: number): T {
  Object.defineProperty(event, 'timeStamp', { value: at })
  return event
}

function mountBox() {
  return mount(PosSearchBox, {
    props: { text: '', suggestions: [], highlight: 0, chosen: null, units: [], unit: null, qty: 1, price: 0, focusToken: 0 },
    global: { plugins: [PrimeVue] },
  })
}

describe('the search box times keystrokes by the key events', () => {
  it('passes the time each key was pressed, and the input event\'s own for a paste', async () => {
    const wrapper = mountBox()
    const input = wrapper.get('[data-testid="pos-search"]').element as HTMLInputElement
    // Pressed 45 ms apart, handled at 500–503 ms after a busy spell.
    for (const [i, pressed] of [1000, 1045, 1090, 1135].entries()) {
      input.dispatchEvent(stamped(new KeyboardEvent('keydown', { key: String(i) }), pressed))
      input.value += String(i)
      input.dispatchEvent(stamped(new Event('input'), 1500 + i))
    }
    input.value = '8901234567890'
    input.dispatchEvent(stamped(new Event('input'), 2000))

    const typed = wrapper.emitted('type') as Array<[string, number]>
    expect(typed).toEqual([['0', 1000], ['01', 1045], ['012', 1090], ['0123', 1135], ['8901234567890', 2000]])
    const keys = typed.slice(0, 4).map(([, at]) => at)
    expect(typedLikeScanner(keys)).toBe(false)
    expect(typedLikeScanner([1500, 1501, 1502, 1503])).toBe(true)
  })
})

describe('the field and the picker\'s text', () => {
  // What is typed stays as typed; a text set by the page (emptied after an add, a chosen code) shows.
  it.each<[string, Array<['type' | 'set', string]>, string]>([
    ['typed, and the page follows', [['type', 'ric'], ['set', 'ric']], 'ric'],
    ['typed, then emptied by the page', [['type', 'ric'], ['set', 'ric'], ['set', '']], ''],
    ['emptied twice with typing between', [['set', 'x'], ['set', ''], ['type', 'ab'], ['set', 'ab'], ['set', '']], ''],
    ['set by the page', [['set', 'SKU-00101']], 'SKU-00101'],
  ])('%s', async (_label, steps, shown) => {
    const wrapper = mountBox()
    const input = wrapper.get('[data-testid="pos-search"]').element as HTMLInputElement
    for (const [kind, text] of steps) {
      if (kind === 'type') {
        input.value = text
        input.dispatchEvent(new Event('input'))
      } else await wrapper.setProps({ text })
    }
    expect(input.value).toBe(shown)
  })
})
