import { describe, expect, it } from 'vitest'
import { useFormOptions } from './useFormOptions'
import type { Choice, OptionLoaders } from './useFormOptions'
import type { OptionList } from './recordFields'

interface Pending {
  promise: Promise<Choice[]>
  resolve: (list: Choice[]) => void
  reject: (e: Error) => void
}

function pending(): Pending {
  let resolve!: (list: Choice[]) => void
  let reject!: (e: Error) => void
  const promise = new Promise<Choice[]>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}

const choice = (value: number, label: string): Choice => ({ value, label })

describe('useFormOptions', () => {
  it('keeps every list when they arrive out of order, and an empty one for a failed list', async () => {
    const waits: Record<OptionList, Pending> = {
      customers: pending(), vendors: pending(), warehouses: pending(), items: pending(), payment_methods: pending(),
    }
    const loaders = Object.fromEntries(Object.entries(waits).map(([k, p]) => [k, () => p.promise])) as unknown as OptionLoaders
    const options = useFormOptions(() => ['customers', 'warehouses', 'payment_methods', 'items', 'customers'], loaders)
    const done = options.load()
    // The slowest list arrives last; it must not wipe out the ones that came before it.
    waits.warehouses.resolve([choice(1, 'Main Godown')])
    await Promise.resolve()
    waits.items.reject(new Error('down'))
    await Promise.resolve()
    waits.payment_methods.resolve([choice(3, 'UPI')])
    await Promise.resolve()
    waits.customers.resolve([choice(7, 'Asha Stores'), choice(8, 'Ravi Traders')])
    await done
    expect(options.lists.value).toEqual({
      customers: [choice(7, 'Asha Stores'), choice(8, 'Ravi Traders')],
      warehouses: [choice(1, 'Main Godown')],
      payment_methods: [choice(3, 'UPI')],
      items: [],
    })
  })
})
