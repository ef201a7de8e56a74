import { describe, expect, it } from 'vitest'
import { effectScope } from 'vue'
import { makeApiError } from '@shell/apiError'
import type { Row } from '@api/resourceClient'
import type { ItemClient } from './itemClient'
import { useItemForm } from './useItemForm'

// Records the calls; `create` answers are scripted to reach a refused save.
function recordingClient(createAnswer: Row | ReturnType<typeof makeApiError> = { id: 501, name: 'Pen' }) {
  const calls: string[] = []
  const bodies: Array<Record<string, unknown>> = []
  const client: ItemClient = {
    options: async () => ({
      units: [{ id: 1, name: 'Pieces', short_name: 'PCS' }, { id: 3, name: 'Dozen', short_name: 'DOZ' }], taxes: [],
      price_categories: [{ id: 10, name: 'Retail', is_default: true }, { id: 11, name: 'Wholesale' }], default_price_category_id: 10,
      warehouses: [{ id: 5, name: 'Main' }, { id: 6, name: 'Shop' }], categories: [], companies: [], vendors: [],
    }),
    load: async () => ({}),
    create: async (body) => {
      calls.push('create')
      bodies.push(body as unknown as Record<string, unknown>)
      if ('message' in createAnswer) throw createAnswer
      return createAnswer
    },
    update: async () => ({}),
    uploadImage: async () => calls.push('upload'),
    attachImage: async (_id, mediaId) => calls.push(`attach ${mediaId}`),
    updateImage: async () => ({}),
    removeImage: async () => ({}),
    mediaLibrary: async () => [],
    suppliers: async () => [],
    saveSuppliers: async () => ({}),
    createCategory: async () => ({ id: 1 }),
    createCompany: async () => ({ id: 1 }),
  }
  return { client, calls, bodies }
}

async function openNew(client: ItemClient, warehouseId: number | null = null) {
  const scope = effectScope()
  const form = scope.run(() => useItemForm(client))!
  await form.open({ itemId: null, initialName: 'Pen', initialWarehouseId: warehouseId })
  form.setUnits([{ unit_id: 1, conversion_rate: 1, is_base: true, sort_order: 0 }, { unit_id: 3, conversion_rate: 12, is_base: false, sort_order: 1 }])
  return { form, scope }
}

describe('saving from the item drawer', () => {
  it('a new inventory item without a warehouse is not sent and opens Pricing & Stock; a service item saves', async () => {
    const { client, calls, bodies } = recordingClient()
    const { form, scope } = await openNew(client)
    expect(form.item.value.name).toBe('Pen')
    expect(await form.save()).toBeNull()
    expect(calls).toEqual([])
    expect(form.tab.value).toBe('pricing')
    form.item.value.inventory_type = 'service'
    expect(await form.save()).toEqual({ id: 501, name: 'Pen' })
    expect(bodies[0]).toMatchObject({ name: 'Pen', inventory_type: 'service', base_unit_id: 1, secondary_unit_id: 3, conversion_rate: 12 })
    expect(bodies[0].warehouse_items).toBeUndefined()
    scope.stop()
  })

  it('opened with a warehouse, the row is there at once; the MRP prices the default category; library images follow the save', async () => {
    const { client, calls, bodies } = recordingClient()
    const { form, scope } = await openNew(client, 6)
    expect(form.item.value.warehouse_items.map((w) => [w.warehouse_id, w.opening_qty])).toEqual([[6, 0]])
    form.setMrp(50)
    form.setMrp(50)
    form.chooseLibraryImages([{ id: 71, url: '/a.jpg' }, { id: 72, url: '/b.jpg' }])
    expect(await form.save()).not.toBeNull()
    expect(bodies[0].prices).toEqual([{ price_category_id: 10, sale_price: 50, tax_id: null }])
    expect(calls).toEqual(['create', 'attach 71', 'attach 72'])
    scope.stop()
  })

  it('field errors of a refused save land on their fields and their tab', async () => {
    const { client } = recordingClient(makeApiError('The given data was invalid.', 422, { 'prices.0.sale_price': ['Sale price must be positive.'] }))
    const { form, scope } = await openNew(client, 5)
    expect(await form.save()).toBeNull()
    expect(form.errors.value).toEqual({ 'prices.0.sale_price': 'Sale price must be positive.' })
    expect(form.tab.value).toBe('pricing')
    scope.stop()
  })
})
