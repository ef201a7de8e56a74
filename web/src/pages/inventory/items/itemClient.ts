import { inventoryApi, masterApi } from '@api/moduleClients'
import type { Row } from '@api/resourceClient'
import type { ItemBody, SupplierRow } from './itemForm'

export interface NamedOption {
  id: number
  name: string
  rate?: number
  short_name?: string
  is_default?: boolean
}

export interface ItemOptions {
  units: NamedOption[]
  taxes: NamedOption[]
  price_categories: NamedOption[]
  default_price_category_id: number | null
  warehouses: NamedOption[]
  categories: NamedOption[]
  companies: NamedOption[]
  vendors: NamedOption[]
}

export interface ImageFlags {
  is_pos_image: boolean
  is_primary: boolean
}

const list = (v: unknown): NamedOption[] => (Array.isArray(v) ? (v as NamedOption[]) : [])

/** The options answer, with missing lists read as empty. */
export function itemOptionsOf(raw: unknown): ItemOptions {
  const o = (raw ?? {}) as Record<string, unknown>
  const categories = list(o.price_categories)
  const defaultId = typeof o.default_price_category_id === 'number' ? o.default_price_category_id : (categories.find((c) => c.is_default)?.id ?? null)
  return {
    units: list(o.units), taxes: list(o.taxes), price_categories: categories, default_price_category_id: defaultId,
    warehouses: list(o.warehouses), categories: list(o.categories), companies: list(o.companies), vendors: list(o.vendors),
  }
}

const items = () => inventoryApi.resource<Row>('master/items')

/** The REST calls of the item form. */
export const itemClient = {
  options: async (): Promise<ItemOptions> => itemOptionsOf(await inventoryApi.call('GET master/items/options')),
  load: (id: number): Promise<Row> => items().get(id),
  create: (body: ItemBody): Promise<Row> => items().create(body as unknown as Record<string, unknown>),
  update: (id: number, body: ItemBody): Promise<Row> => items().update(id, body as unknown as Record<string, unknown>),
  uploadImage: (id: number, file: File, flags: ImageFlags): Promise<unknown> => {
    const form = new FormData()
    form.append('image', file)
    form.append('is_pos_image', flags.is_pos_image ? '1' : '0')
    form.append('is_primary', flags.is_primary ? '1' : '0')
    // A JSON content type would make the client flatten the form; the browser sets the boundary.
    return inventoryApi.call('POST master/items/{id}/images', { ids: [id], data: form, headers: { 'Content-Type': 'multipart/form-data' } })
  },
  attachImage: (id: number, mediaId: number, flags: ImageFlags): Promise<unknown> =>
    inventoryApi.call('POST master/items/{id}/images/attach', { ids: [id], data: { media_id: mediaId, ...flags } }),
  updateImage: (id: number, imageId: number, flags: ImageFlags): Promise<unknown> =>
    inventoryApi.call('PATCH master/items/{id}/images/{id}', { ids: [id, imageId], data: flags }),
  removeImage: (id: number, imageId: number): Promise<unknown> => inventoryApi.call('DELETE master/items/{id}/images/{id}', { ids: [id, imageId] }),
  mediaLibrary: async (): Promise<Row[]> => (await masterApi.resource<Row>('master/media').list({ per_page: 100 })).data,
  suppliers: async (id: number): Promise<SupplierRow[]> => {
    const rows = await inventoryApi.call<unknown>('GET master/items/{id}/vendors', { ids: [id] })
    return Array.isArray(rows) ? (rows as SupplierRow[]) : []
  },
  saveSuppliers: (id: number, rows: SupplierRow[]): Promise<unknown> =>
    inventoryApi.call('PUT master/items/{id}/vendors', { ids: [id], data: { vendors: rows } }),
  createCategory: (name: string): Promise<Row> => masterApi.resource<Row>('master/item-categories').create({ name, is_active: true }),
  createCompany: (name: string): Promise<Row> => masterApi.resource<Row>('master/item-companies').create({ name, is_active: true }),
}

export type ItemClient = typeof itemClient
