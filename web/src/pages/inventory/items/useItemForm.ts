import { computed, ref } from 'vue'
import { normalizeError } from '@shell/apiError'
import { showToast } from '@shell/toasts'
import type { Row } from '@api/resourceClient'
import {
  addImages, addPriceTier, draftOf, markImage, firstFreeWarehouse, generatedSku, IMAGE_LIMIT, itemRequestBody, markPreferred, missingDefaultTier, newItem,
  newSupplierRow, pricesAfterMrp, purchasePriceFromSuppliers, serverFieldErrors, storedImages, suppliersComplete, tabErrorText, tabForErrors,
  validateItem, warehouseRowOf,
} from './itemForm'
import type { FieldErrors, ImageEntry, ItemDraft, ItemTab, PriceTier, SupplierRow, WarehouseEntry } from './itemForm'
import { choicesOf, deriveUnits, noUnitChoices } from './itemUnits'
import type { UnitChoices, UnitRow } from './itemUnits'
import { itemOptionsOf } from './itemClient'
import type { ItemClient, ItemOptions } from './itemClient'

export interface ItemFormOpening {
  itemId: number | null
  initialName?: string
  initialWarehouseId?: number | null
}

/** The item drawer's state and actions; the components only render it. */
export function useItemForm(client: ItemClient) {
  const item = ref<ItemDraft>(newItem())
  const choices = ref<UnitChoices>(noUnitChoices())
  const options = ref<ItemOptions>(itemOptionsOf({}))
  const itemId = ref<number | null>(null)
  const errors = ref<FieldErrors>({})
  const tab = ref<ItemTab>('details')
  const images = ref<ImageEntry[]>([])
  const suppliers = ref<SupplierRow[]>([])
  const loading = ref(false)
  const saving = ref(false)
  const savingSuppliers = ref(false)
  const dirty = ref(false)

  const isNew = computed(() => itemId.value === null)
  const defaultCategory = computed(() => options.value.price_categories.find((c) => c.id === options.value.default_price_category_id) ?? null)
  const recommendDefaultTier = computed(() => missingDefaultTier(item.value.prices, options.value.default_price_category_id))

  function touch(): void {
    dirty.value = true
  }

  /** Every unit change writes the rows back with positions and the derived unit fields. */
  function setUnits(rows: UnitRow[], next: UnitChoices = choices.value): void {
    choices.value = next
    Object.assign(item.value, deriveUnits(rows, next))
    touch()
  }

  function setMrp(mrp: number | null): void {
    item.value.mrp = mrp
    item.value.prices = pricesAfterMrp(item.value.prices, mrp, options.value.default_price_category_id)
    touch()
  }

  function addTier(tier: PriceTier): void {
    item.value.prices = addPriceTier(item.value.prices, tier)
    touch()
  }

  function removeTier(index: number): void {
    item.value.prices = item.value.prices.filter((_, i) => i !== index)
    touch()
  }

  function setPosAvailable(on: boolean): void {
    item.value.is_available_on_pos = on
    if (!on) item.value.is_pos_favourite = false
    touch()
  }

  function addWarehouse(entry: WarehouseEntry): void {
    if (entry.warehouse_id === null || item.value.warehouse_items.some((w) => w.warehouse_id === entry.warehouse_id)) return
    item.value.warehouse_items = [...item.value.warehouse_items, warehouseRowOf(entry, item.value.purchase_price)]
    touch()
  }

  function removeWarehouse(index: number): void {
    item.value.warehouse_items = item.value.warehouse_items.filter((_, i) => i !== index)
    touch()
  }

  const freeWarehouse = (preferred: number | null = null): number | null =>
    firstFreeWarehouse(options.value.warehouses.map((w) => w.id), item.value.warehouse_items, preferred)

  function generateSku(): void {
    item.value.sku = generatedSku(Date.now())
    touch()
  }

  function chooseLibraryImages(assets: Row[]): void {
    const added: ImageEntry[] = assets.map((a) => ({
      key: `lib-${String(a.id)}`, source: 'library', assetId: Number(a.id), url: typeof a.url === 'string' ? a.url : undefined, is_pos_image: false, is_primary: false,
    }))
    const next = addImages(images.value, added)
    images.value = next.images
    if (next.overLimit) showToast({ severity: 'warn', summary: 'Image limit', detail: `At most ${IMAGE_LIMIT} images per item.`, life: 3000 })
    touch()
  }

  function stageUploads(files: File[]): void {
    const added: ImageEntry[] = files.map((file, i) => ({ key: `upload-${Date.now()}-${i}-${file.name}`, source: 'upload', file, is_pos_image: false, is_primary: false }))
    const next = addImages(images.value, added)
    images.value = next.images
    if (next.overLimit) showToast({ severity: 'warn', summary: 'Image limit', detail: `At most ${IMAGE_LIMIT} images per item.`, life: 3000 })
    touch()
  }

  /** A stored image goes at once; a staged one is only forgotten. */
  async function removeImage(key: string): Promise<void> {
    const image = images.value.find((i) => i.key === key)
    if (!image) return
    if (image.source === 'stored' && itemId.value !== null && image.assetId !== undefined) {
      try {
        await client.removeImage(itemId.value, image.assetId)
      } catch (error) {
        showToast({ severity: 'error', summary: 'Error', detail: normalizeError(error).message, life: 5000 })
        return
      }
    }
    images.value = images.value.filter((i) => i.key !== key)
  }

  /** Marks the POS or primary image; on a stored image the server is told at once. */
  async function markStoredOrStaged(key: string, mark: 'is_pos_image' | 'is_primary'): Promise<void> {
    const image = images.value.find((i) => i.key === key)
    if (!image) return
    if (image.source === 'stored' && itemId.value !== null && image.assetId !== undefined) {
      try {
        await client.updateImage(itemId.value, image.assetId, { is_pos_image: mark === 'is_pos_image' || image.is_pos_image, is_primary: mark === 'is_primary' || image.is_primary })
      } catch (error) {
        showToast({ severity: 'error', summary: 'Error', detail: normalizeError(error).message, life: 5000 })
        return
      }
    }
    images.value = markImage(images.value, key, mark)
    touch()
  }

  async function loadSuppliers(id: number): Promise<void> {
    try {
      suppliers.value = await client.suppliers(id)
    } catch {
      suppliers.value = []
      showToast({ severity: 'error', summary: 'Error', detail: 'Could not load vendor list.', life: 5000 })
    }
  }

  /** Loads the options, then the item or a new one; false when the item could not be loaded. */
  async function open(opening: ItemFormOpening): Promise<boolean> {
    loading.value = true
    errors.value = {}
    tab.value = 'details'
    images.value = []
    suppliers.value = []
    itemId.value = opening.itemId
    try {
      options.value = await client.options().catch(() => itemOptionsOf({}))
      if (opening.itemId !== null) {
        try {
          const row = await client.load(opening.itemId)
          item.value = draftOf(row)
          choices.value = choicesOf(row)
          images.value = storedImages(row)
          void loadSuppliers(opening.itemId)
        } catch (error) {
          showToast({ severity: 'error', summary: 'Load Failed', detail: normalizeError(error).message || 'Item not found', life: 5000 })
          return false
        }
      } else {
        item.value = newItem(opening.initialName ?? '')
        choices.value = noUnitChoices()
        const wh = opening.initialWarehouseId ?? null
        if (wh !== null && options.value.warehouses.some((w) => w.id === wh)) {
          item.value.warehouse_items = [warehouseRowOf({ warehouse_id: wh, opening_qty: 0, threshold_qty: null, batch_number: '', manufacturing_date: null, expiry_date: null }, null)]
        }
      }
      dirty.value = false
      return true
    } finally {
      loading.value = false
    }
  }

  async function uploadImages(id: number): Promise<void> {
    // One after another, so that the server sees the POS and primary marks in order.
    for (const image of images.value) {
      const flags = { is_pos_image: image.is_pos_image, is_primary: image.is_primary }
      if (image.source === 'upload' && image.file) await client.uploadImage(id, image.file, flags)
      else if (image.source === 'library' && image.assetId !== undefined) await client.attachImage(id, image.assetId, flags)
    }
  }

  /** Cleans, validates and saves; answers the server's item, or null when nothing was saved. */
  async function save(): Promise<Row | null> {
    if (saving.value) return null
    const body = itemRequestBody(item.value, choices.value)
    const found = validateItem(body, isNew.value, images.value.length)
    errors.value = found
    const errorTab = tabForErrors(found)
    if (errorTab) {
      tab.value = errorTab
      showToast({ severity: 'error', summary: 'Validation', detail: tabErrorText(errorTab), life: 5000 })
      return null
    }
    saving.value = true
    try {
      const id = itemId.value
      const saved = id !== null ? await client.update(id, body) : await client.create(body)
      const savedId = id ?? (typeof saved.id === 'number' ? saved.id : null)
      const staged = images.value.some((i) => i.source !== 'stored')
      if (staged && savedId !== null) await uploadImages(savedId)
      showToast({ severity: 'success', summary: 'Success', detail: id !== null ? 'Item updated successfully' : 'Item created successfully', life: 3000 })
      dirty.value = false
      return saved
    } catch (error) {
      const e = normalizeError(error)
      const fields = serverFieldErrors(e.errors)
      if (Object.keys(fields).length > 0) {
        errors.value = fields
        tab.value = tabForErrors(fields) ?? tab.value
      } else {
        showToast({ severity: 'error', summary: 'Save Failed', detail: e.message || 'Failed to save item', life: 5000 })
      }
      return null
    } finally {
      saving.value = false
    }
  }

  function addSupplier(): void {
    suppliers.value = [...suppliers.value, newSupplierRow(suppliers.value.length === 0)]
  }

  function removeSupplier(index: number): void {
    const rest = suppliers.value.filter((_, i) => i !== index)
    suppliers.value = rest.length > 0 && !rest.some((r) => r.is_preferred) ? markPreferred(rest, 0) : rest
  }

  function preferSupplier(index: number): void {
    suppliers.value = markPreferred(suppliers.value, index)
    item.value.purchase_price = purchasePriceFromSuppliers(suppliers.value, item.value.purchase_price)
  }

  async function saveSuppliers(): Promise<void> {
    const id = itemId.value
    if (id === null) return
    if (!suppliersComplete(suppliers.value)) {
      showToast({ severity: 'warn', summary: 'Incomplete', detail: 'Each row must have a vendor selected.', life: 3000 })
      return
    }
    savingSuppliers.value = true
    try {
      await client.saveSuppliers(id, suppliers.value)
      item.value.purchase_price = purchasePriceFromSuppliers(suppliers.value, item.value.purchase_price)
      showToast({ severity: 'success', summary: 'Vendors Saved', detail: 'Vendor list updated successfully.', life: 3000 })
    } catch {
      showToast({ severity: 'error', summary: 'Save Failed', detail: 'Could not save vendors. Please try again.', life: 5000 })
    } finally {
      savingSuppliers.value = false
    }
  }

  async function createCategory(name: string): Promise<void> {
    const row = await client.createCategory(name)
    options.value.categories = [...options.value.categories, { id: Number(row.id), name }]
    item.value.item_category_id = Number(row.id)
  }

  async function createCompany(name: string): Promise<void> {
    const row = await client.createCompany(name)
    options.value.companies = [...options.value.companies, { id: Number(row.id), name }]
    item.value.item_company_id = Number(row.id)
  }

  return {
    item, choices, options, itemId, errors, tab, images, suppliers, loading, saving, savingSuppliers, dirty, isNew, defaultCategory, recommendDefaultTier,
    touch, setUnits, setMrp, addTier, removeTier, setPosAvailable, addWarehouse, removeWarehouse, freeWarehouse, generateSku,
    chooseLibraryImages, stageUploads, removeImage, markImage: markStoredOrStaged, open, save, addSupplier, removeSupplier, preferSupplier, saveSuppliers, createCategory, createCompany,
  }
}

export type ItemForm = ReturnType<typeof useItemForm>
