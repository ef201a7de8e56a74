import { z } from 'zod'
import { deriveUnits } from './itemUnits'
import type { UnitChoices, UnitRow } from './itemUnits'

export type GstTreatment = 'taxable' | 'nil_rated' | 'exempt' | 'non_gst'
export type InventoryType = 'inventory' | 'non_inventory' | 'service'

export interface PriceTier {
  price_category_id: number | null
  sale_price: number | null
  tax_id: number | null
}

export interface BatchRow {
  batch_number: string | null
  manufacturing_date: string | null
  expiry_date: string | null
  quantity: number
  purchase_price: number | null
}

export interface WarehouseRow {
  warehouse_id: number | null
  opening_qty: number
  threshold_qty: number | null
  is_active: boolean
  is_published_to_estore: boolean
  batches: BatchRow[]
}

/** The item as the form edits it and the server stores it. */
export interface ItemDraft {
  name: string
  sku: string
  barcode: string
  HSN: string
  gst_treatment: GstTreatment
  cess_rate: number | null
  description: string
  notes: string
  weight: number | null
  length: number | null
  width: number | null
  height: number | null
  purchase_price: number | null
  mrp: number | null
  tax_id: number | null
  is_tax_inclusive: boolean
  item_category_id: number | null
  item_company_id: number | null
  vendor_id: number | null
  inventory_type: InventoryType
  units: UnitRow[]
  base_unit_id: number | null
  default_sales_unit_id: number | null
  default_purchase_unit_id: number | null
  display_unit_1_id: number | null
  display_unit_2_id: number | null
  secondary_unit_id: number | null
  conversion_rate: number | null
  prices: PriceTier[]
  warehouse_items: WarehouseRow[]
  reorder_qty: number | null
  image_path: string
  is_available_on_pos: boolean
  is_pos_favourite: boolean
  is_published_to_estore: boolean
  is_active: boolean
}

export const GST_TREATMENTS: ReadonlyArray<{ value: GstTreatment; label: string }> = [
  { value: 'taxable', label: 'Taxable' },
  { value: 'nil_rated', label: 'Nil-rated' },
  { value: 'exempt', label: 'Exempt' },
  { value: 'non_gst', label: 'Non-GST' },
]

export const INVENTORY_TYPES: ReadonlyArray<{ value: InventoryType; label: string }> = [
  { value: 'inventory', label: 'Inventory' },
  { value: 'non_inventory', label: 'Non-inventory' },
  { value: 'service', label: 'Service' },
]

export function newItem(name = ''): ItemDraft {
  return {
    name, sku: '', barcode: '', HSN: '', gst_treatment: 'taxable', cess_rate: null, description: '', notes: '',
    weight: null, length: null, width: null, height: null, purchase_price: null, mrp: null, tax_id: null, is_tax_inclusive: false,
    item_category_id: null, item_company_id: null, vendor_id: null, inventory_type: 'inventory',
    units: [{ unit_id: null, conversion_rate: 1, is_base: true, sort_order: 0 }],
    base_unit_id: null, default_sales_unit_id: null, default_purchase_unit_id: null, display_unit_1_id: null, display_unit_2_id: null,
    secondary_unit_id: null, conversion_rate: null, prices: [], warehouse_items: [], reorder_qty: null, image_path: '',
    is_available_on_pos: true, is_pos_favourite: false, is_published_to_estore: false, is_active: true,
  }
}

/** "SKU-" and the time in milliseconds in base 36, upper case. */
export const generatedSku = (nowMs: number): string => `SKU-${nowMs.toString(36).toUpperCase()}`

// ---- prices -------------------------------------------------------------------------------------

/** A tier per category at most; a second one for a category replaces nothing and is refused. */
export function addPriceTier(prices: readonly PriceTier[], tier: PriceTier): PriceTier[] {
  if (tier.price_category_id === null || prices.some((p) => p.price_category_id === tier.price_category_id)) return [...prices]
  return [...prices, tier]
}

/** An MRP entered while the default category has no tier gives that category a tier at the MRP. */
export function pricesAfterMrp(prices: readonly PriceTier[], mrp: number | null, defaultCategoryId: number | null): PriceTier[] {
  if (mrp === null || !(mrp > 0) || defaultCategoryId === null) return [...prices]
  return addPriceTier(prices, { price_category_id: defaultCategoryId, sale_price: mrp, tax_id: null })
}

export function missingDefaultTier(prices: readonly PriceTier[], defaultCategoryId: number | null): boolean {
  return defaultCategoryId !== null && !prices.some((p) => p.price_category_id === defaultCategoryId)
}

export const recommendedPriceText = (category: string): string => `No price set for "${category}" — POS will use MRP as fallback.`

// ---- warehouses ---------------------------------------------------------------------------------

export interface WarehouseEntry {
  warehouse_id: number | null
  opening_qty: number | null
  threshold_qty: number | null
  batch_number: string
  manufacturing_date: string | null
  expiry_date: string | null
}

/** The entry row's values become one warehouse row whose single batch holds the opening stock. */
export function warehouseRowOf(entry: WarehouseEntry, purchasePrice: number | null): WarehouseRow {
  const qty = Number(entry.opening_qty) || 0
  return {
    warehouse_id: entry.warehouse_id,
    opening_qty: qty,
    threshold_qty: entry.threshold_qty ?? 0,
    is_active: true,
    is_published_to_estore: false,
    batches: [{
      batch_number: entry.batch_number.trim() || null,
      manufacturing_date: entry.manufacturing_date,
      expiry_date: entry.expiry_date,
      quantity: qty,
      purchase_price: purchasePrice,
    }],
  }
}

export function firstFreeWarehouse(warehouseIds: readonly number[], rows: readonly WarehouseRow[], preferred: number | null = null): number | null {
  const used = new Set(rows.map((r) => r.warehouse_id))
  if (preferred !== null && warehouseIds.includes(preferred) && !used.has(preferred)) return preferred
  return warehouseIds.find((id) => !used.has(id)) ?? null
}

// ---- suppliers ----------------------------------------------------------------------------------

export interface SupplierRow {
  vendor_id: number | null
  price: number | null
  lead_time_days: number | null
  min_order_qty: number | null
  vendor_part_no: string
  is_preferred: boolean
}

export const newSupplierRow = (first: boolean): SupplierRow => ({
  vendor_id: null, price: null, lead_time_days: null, min_order_qty: null, vendor_part_no: '', is_preferred: first,
})

export function markPreferred(rows: readonly SupplierRow[], index: number): SupplierRow[] {
  return rows.map((r, i) => ({ ...r, is_preferred: i === index }))
}

/** The preferred supplier's price, when above 0, is the item's purchase price. */
export function purchasePriceFromSuppliers(rows: readonly SupplierRow[], current: number | null): number | null {
  const preferred = rows.find((r) => r.is_preferred)
  return preferred && preferred.price !== null && preferred.price > 0 ? preferred.price : current
}

export const suppliersComplete = (rows: readonly SupplierRow[]): boolean => rows.every((r) => r.vendor_id !== null)

// ---- images -------------------------------------------------------------------------------------

export const IMAGE_LIMIT = 8

export interface ImageEntry {
  /** A stored image's id, a library asset's id, or a staged file's key. */
  key: string
  source: 'stored' | 'upload' | 'library'
  assetId?: number
  file?: File
  url?: string
  is_pos_image: boolean
  is_primary: boolean
}

/**
 * Library assets join up to the limit, skipping those already chosen; the first added takes the POS
 * and primary marks when no image has them yet.
 */
export function addImages(current: readonly ImageEntry[], added: readonly ImageEntry[]): { images: ImageEntry[]; overLimit: boolean } {
  const keys = new Set(current.map((i) => i.key))
  const fresh = added.filter((a) => {
    if (keys.has(a.key)) return false
    keys.add(a.key)
    return true
  })
  const room = Math.max(0, IMAGE_LIMIT - current.length)
  const taken = fresh.slice(0, room).map((a) => ({ ...a, is_pos_image: false, is_primary: false }))
  if (taken.length > 0) {
    if (!current.some((i) => i.is_pos_image)) taken[0].is_pos_image = true
    if (!current.some((i) => i.is_primary)) taken[0].is_primary = true
  }
  return { images: [...current, ...taken], overLimit: fresh.length > room }
}

/** One image at most carries each mark: marking one unmarks the others. */
export function markImage(images: readonly ImageEntry[], key: string, mark: 'is_pos_image' | 'is_primary'): ImageEntry[] {
  return images.map((i) => ({ ...i, [mark]: i.key === key }))
}

export const imageLimitText = (): string => `You can add at most ${IMAGE_LIMIT} images per item.`

// ---- cleaning, validation and the tab that shows the errors -------------------------------------

/** Item fields as sent: empty lists are left out altogether. */
export type ItemBody = Omit<ItemDraft, 'units' | 'prices' | 'warehouse_items'> & {
  units?: UnitRow[]
  prices?: PriceTier[]
  warehouse_items?: WarehouseRow[]
}

/** Drops tiers with a negative price, warehouse rows without a warehouse and unit rows without a unit. */
export function cleanItem(item: ItemDraft): ItemBody {
  const { units, prices, warehouse_items: warehouses, ...rest } = item
  const body: ItemBody = { ...rest }
  const keptUnits = units.filter((u) => u.unit_id !== null)
  const keptPrices = prices.filter((p) => !(p.sale_price !== null && p.sale_price < 0))
  const keptWarehouses = warehouses.filter((w) => w.warehouse_id !== null)
  if (keptUnits.length > 0) body.units = keptUnits
  if (keptPrices.length > 0) body.prices = keptPrices
  if (keptWarehouses.length > 0) body.warehouse_items = keptWarehouses
  return body
}

export const MSG = {
  name: 'Name is required',
  unit: 'Unit is required',
  rate: 'Conversion rate must be greater than 0',
  base: 'Exactly one unit must be marked as base',
  duplicateUnit: 'Each unit can be used only once',
  secondaryIsBase: 'Secondary unit must differ from the base unit',
  category: 'Price category is required',
  duplicateCategory: 'Each price category can be priced only once',
  salePrice: 'Sale price is required',
  salePriceSign: 'Sale price must be positive',
  warehouse: 'Warehouse is required',
  warehouses: 'At least one warehouse is required for inventory items',
  duplicateWarehouse: 'Each warehouse can be added only once',
  expiry: 'Expiry date must be after manufacturing date',
  notNegative: 'Must not be negative',
  cess: 'Cess rate must be between 0 and 999.99',
  images: imageLimitText(),
} as const

const maxText = (n: number) => z.string().max(n, `At most ${n} characters`)
const notNegative = z.number().min(0, MSG.notNegative).nullable()

const batchSchema = z.object({
  batch_number: maxText(255).nullable(),
  manufacturing_date: z.string().nullable(),
  expiry_date: z.string().nullable(),
  quantity: z.number().min(0, MSG.notNegative),
  purchase_price: notNegative,
}).superRefine((b, ctx) => {
  if (b.manufacturing_date && b.expiry_date && b.expiry_date < b.manufacturing_date) {
    ctx.addIssue({ code: 'custom', path: ['expiry_date'], message: MSG.expiry })
  }
})

const unitSchema = z.object({
  unit_id: z.number({ error: MSG.unit }).int().positive(MSG.unit),
  conversion_rate: z.number({ error: MSG.rate }).gt(0, MSG.rate),
  is_base: z.boolean(),
  sort_order: z.number(),
})

const tierSchema = z.object({
  price_category_id: z.number({ error: MSG.category }).int().positive(MSG.category),
  sale_price: z.number({ error: MSG.salePrice }).min(0, MSG.salePriceSign),
  tax_id: z.number().nullable(),
})

const warehouseSchema = z.object({
  warehouse_id: z.number({ error: MSG.warehouse }).int().positive(MSG.warehouse),
  opening_qty: z.number().min(0, MSG.notNegative),
  threshold_qty: notNegative,
  is_active: z.boolean(),
  is_published_to_estore: z.boolean(),
  batches: z.array(batchSchema),
})

function itemSchema(isNew: boolean) {
  const name = isNew ? z.string().trim().min(1, MSG.name).max(255, 'At most 255 characters') : maxText(255)
  return z.object({
    name,
    sku: maxText(50),
    barcode: maxText(50),
    HSN: maxText(255),
    cess_rate: z.number().min(0, MSG.cess).max(999.99, MSG.cess).nullable(),
    description: z.string(),
    notes: z.string(),
    weight: notNegative,
    length: notNegative,
    width: notNegative,
    height: notNegative,
    purchase_price: notNegative,
    mrp: notNegative,
    reorder_qty: notNegative,
    image_path: maxText(255),
    units: z.array(unitSchema).optional(),
    prices: z.array(tierSchema).optional(),
    warehouse_items: z.array(warehouseSchema).optional(),
  })
}

export type FieldErrors = Record<string, string>

/**
 * Every rule of the item, as field path → first message. A new item gets every rule; an existing
 * one may leave fields out but keeps the unit rules.
 */
export function validateItem(body: ItemBody, isNew: boolean, imageCount = 0): FieldErrors {
  const errors: FieldErrors = {}
  const put = (path: string, message: string): void => {
    if (!(path in errors)) errors[path] = message
  }
  const parsed = itemSchema(isNew).safeParse(body)
  if (!parsed.success) for (const issue of parsed.error.issues) put(issue.path.join('.'), issue.message)

  const units = body.units ?? []
  if ((isNew || body.units !== undefined) && units.filter((u) => u.is_base).length !== 1) put('units', MSG.base)
  const baseUnit = units.find((u) => u.is_base)?.unit_id ?? null
  const seen = new Set<number>()
  units.forEach((u, i) => {
    if (u.unit_id === null) return
    if (!u.is_base && u.unit_id === baseUnit) put(`units.${i}.unit_id`, MSG.secondaryIsBase)
    else if (seen.has(u.unit_id)) put(`units.${i}.unit_id`, MSG.duplicateUnit)
    seen.add(u.unit_id)
  })

  const categories = new Set<number>()
  ;(body.prices ?? []).forEach((p, i) => {
    if (p.price_category_id === null) return
    if (categories.has(p.price_category_id)) put(`prices.${i}.price_category_id`, MSG.duplicateCategory)
    categories.add(p.price_category_id)
  })

  const warehouses = new Set<number>()
  ;(body.warehouse_items ?? []).forEach((w, i) => {
    if (w.warehouse_id === null) return
    if (warehouses.has(w.warehouse_id)) put(`warehouse_items.${i}.warehouse_id`, MSG.duplicateWarehouse)
    warehouses.add(w.warehouse_id)
  })
  if (isNew && body.inventory_type === 'inventory' && !(body.warehouse_items?.length)) put('warehouse_items', MSG.warehouses)
  if (imageCount > IMAGE_LIMIT) put('images', MSG.images)
  return errors
}

export type ItemTab = 'details' | 'pricing' | 'additional'

export const TAB_LABELS: Record<ItemTab, string> = { details: 'Details', pricing: 'Pricing & Stock', additional: 'Additional' }

const PRICING_FIELDS = ['purchase_price', 'mrp', 'tax_id', 'is_tax_inclusive', 'prices', 'warehouse_items', 'inventory_type', 'reorder_qty']
const ADDITIONAL_FIELDS = ['weight', 'length', 'width', 'height', 'description', 'notes', 'image_path', 'images']

const rootOf = (path: string): string => path.split('.')[0]

/** The tab that holds the first kind of error, in the order Pricing & Stock, Additional, Details. */
export function tabForErrors(errors: FieldErrors): ItemTab | null {
  const roots = Object.keys(errors).map(rootOf)
  if (roots.length === 0) return null
  if (roots.some((r) => PRICING_FIELDS.includes(r))) return 'pricing'
  if (roots.some((r) => ADDITIONAL_FIELDS.includes(r))) return 'additional'
  return 'details'
}

export const tabErrorText = (tab: ItemTab): string => `Please fix the errors in the ${TAB_LABELS[tab]} tab.`

/** Field errors of a refused save, first text per field. */
export function serverFieldErrors(errors: Record<string, string[]> | undefined): FieldErrors {
  const out: FieldErrors = {}
  for (const [field, texts] of Object.entries(errors ?? {})) if (texts[0]) out[field] = texts[0]
  return out
}

/** The body of the one save request: the cleaned item with its unit fields derived from its rows. */
export function itemRequestBody(item: ItemDraft, choices: UnitChoices): ItemBody {
  return cleanItem({ ...item, ...deriveUnits(item.units.filter((u) => u.unit_id !== null), choices) })
}

/** A loaded item as the form edits it; fields the server left out keep the new-item defaults. */
export function draftOf(row: Record<string, unknown>): ItemDraft {
  const draft = newItem()
  const out = draft as unknown as Record<string, unknown>
  for (const key of Object.keys(draft)) {
    const value = row[key]
    if (value === undefined) continue
    if (typeof out[key] === 'string') out[key] = typeof value === 'string' ? value : ''
    else out[key] = value
  }
  if (!Array.isArray(row.units) || row.units.length === 0) {
    draft.units = typeof row.unit_id === 'number' ? [{ unit_id: row.unit_id, conversion_rate: 1, is_base: true, sort_order: 0 }] : newItem().units
  } else {
    draft.units = (row.units as Record<string, unknown>[]).map((u, i) => ({
      unit_id: typeof u.unit_id === 'number' ? u.unit_id : typeof u.id === 'number' ? u.id : null,
      conversion_rate: u.conversion_rate === null || u.conversion_rate === undefined ? 1 : Number(u.conversion_rate),
      is_base: u.is_base === true,
      sort_order: i,
    }))
  }
  if (!Array.isArray(draft.prices)) draft.prices = []
  if (!Array.isArray(draft.warehouse_items)) draft.warehouse_items = []
  return draft
}

/** Stored images of a loaded item. */
export function storedImages(row: Record<string, unknown>): ImageEntry[] {
  const images = Array.isArray(row.images) ? (row.images as Record<string, unknown>[]) : []
  return images.map((i) => ({
    key: `stored-${String(i.id)}`, source: 'stored', assetId: Number(i.id), url: typeof i.url === 'string' ? i.url : undefined,
    is_pos_image: i.is_pos_image === true, is_primary: i.is_primary === true,
  }))
}
