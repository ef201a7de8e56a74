import { beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import PrimeVue from 'primevue/config'
import PosCart from './PosCart.vue'
import { item, line } from '../posFixtures'
import type { CartLine } from '../posTypes'

// A long cart: the lines' places are reused as it scrolls, and a reused place must belong wholly to
// its new line (what it shows, what was typed into it, and which line its edits go to).
const lines: CartLine[] = Array.from({ length: 40 }, (_, i) => line(item({ id: 100 + i, name: `Item ${i}`, sale_price: 10, current_stock: 99 }), 1 + i))

function mountCart(cart: CartLine[] = lines) {
  return mount(PosCart, { props: { lines: cart }, global: { plugins: [PrimeVue] }, attachTo: document.body })
}

async function scrollTo(wrapper: ReturnType<typeof mountCart>, top: number): Promise<void> {
  const el = wrapper.get('[data-testid="pos-cart"]').element
  Object.defineProperty(el, 'scrollTop', { value: top, configurable: true })
  el.dispatchEvent(new Event('scroll'))
  await flushPromises()
}

const shownRows = (wrapper: ReturnType<typeof mountCart>) =>
  wrapper.findAll('[data-testid="pos-cart-line"]').map((row) => ({
    name: row.get('.pos-line-name').text(),
    qty: (row.get('[data-testid="pos-line-qty"]').element as HTMLInputElement).value,
    top: (row.element as HTMLElement).style.transform,
  }))

beforeEach(() => {
  document.body.innerHTML = ''
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }))
  // jsdom lays nothing out: the cart keeps its starting window.
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe(): void {}
      disconnect(): void {}
    },
  )
})

describe('POS cart with more lines than it shows', () => {
  it.each([
    ['at the top', 0, 0],
    ['scrolled into the middle', 400, 8],
    ['scrolled to the end', 1600, 25],
  ])('%s, every shown row is its own line, at its own height', async (_name, top, first) => {
    const wrapper = mountCart()
    await scrollTo(wrapper, top)
    const rows = shownRows(wrapper).sort((a, b) => a.top.localeCompare(b.top, undefined, { numeric: true }))
    expect(rows.length).toBe(15)
    rows.forEach((row, i) => {
      expect(row).toEqual({ name: `Item ${first + i}`, qty: String(first + i + 1), top: `translateY(${(first + i) * 40}px)` })
    })
    wrapper.unmount()
  })

  it('a place that now shows another line drops what was typed for the old one, and its edits go to the new one', async () => {
    // Equal quantities: only the line's identity tells the old place from the new one.
    const wrapper = mountCart(lines.map((l) => ({ ...l, qty: 2 })))
    const rowOf = (name: string) => wrapper.findAll('[data-testid="pos-cart-line"]').find((r) => r.get('.pos-line-name').text() === name)
    const field = rowOf('Item 3')!.get('[data-testid="pos-line-qty"]')
    // Typed, not committed (no change event).
    ;(field.element as HTMLInputElement).value = '7'
    await field.trigger('input')
    // Lines 4 to 18 in view: the place of line 3 now holds line 18.
    await scrollTo(wrapper, 240)
    expect(rowOf('Item 3')).toBeUndefined()
    const reused = rowOf('Item 18')!.get('[data-testid="pos-line-qty"]')
    expect((reused.element as HTMLInputElement).value).toBe('2')
    ;(reused.element as HTMLInputElement).value = '5'
    await reused.trigger('input')
    await reused.trigger('change')
    const emitted = wrapper.emitted('qty') ?? []
    expect(emitted).toHaveLength(1)
    expect((emitted[0][0] as CartLine).item.name).toBe('Item 18')
    expect(emitted[0][1]).toBe('5')
    wrapper.unmount()
  })
})
