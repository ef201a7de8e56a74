import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { usePartyDrawer } from './usePartyDrawer'

describe('the party drawer', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('answers the saved party to the box that opened it, or null when given up', async () => {
    const drawer = usePartyDrawer()
    const first = drawer.open({ name: 'Kiran Stores', type: 'customer' })
    expect([drawer.visible, drawer.start, drawer.partyId]).toEqual([true, { name: 'Kiran Stores', type: 'customer' }, null])
    drawer.saved({ id: 9, name: 'Kiran Stores' })
    expect(await first).toEqual({ id: 9, name: 'Kiran Stores' })
    expect(drawer.visible).toBe(false)

    const second = drawer.open({}, 4)
    drawer.close()
    expect(await second).toBeNull()
  })

  it('gives up the first caller when it is opened again before closing', async () => {
    const drawer = usePartyDrawer()
    const first = drawer.open({ name: 'A' })
    const second = drawer.open({ name: 'B', type: 'supplier' })
    expect(await first).toBeNull()
    expect([drawer.visible, drawer.start.name]).toEqual([true, 'B'])
    drawer.saved({ id: 2 })
    expect(await second).toEqual({ id: 2 })
  })
})
