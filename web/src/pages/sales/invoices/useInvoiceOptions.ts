import { computed, ref, shallowRef } from 'vue'
import { useBusinessSettingsStore } from '@app/frame/businessSettings'
import { buildItemOption } from '@pages/common/documents/itemOptions'
import type { ItemOption } from '@pages/common/documents/itemOptions'
import { partyOptionSchema } from '@pages/common/documents/documentSchemas'
import type { ItemRecord, PaymentMethod, TaxRecord, UnitRecord } from '@pages/common/documents/documentSchemas'
import { loadAllowNegativeStock, loadInvoiceOptions, loadItem, loadItems, loadPaymentMethods, loadSalesSettings, searchItems as searchItemRecords } from './invoiceApi'
import type { InvoiceOptions, SalesSettings } from './invoiceSchemas'

const SALES_ITEM_RULES = { leadingUnit: 'sales', taxes: 'own-first' } as const

/** What the invoice form chooses from: customers, warehouses, payment methods, items, settings. */
export function useInvoiceOptions() {
  const business = useBusinessSettingsStore()
  const paymentMethods = shallowRef<PaymentMethod[]>([])
  const options = shallowRef<InvoiceOptions>({ customers: [], warehouses: [] })
  const items = shallowRef<ItemOption[]>([])
  const units = shallowRef<UnitRecord[]>([])
  const taxes = shallowRef<TaxRecord[]>([])
  const salesSettings = shallowRef<SalesSettings>({ enable_tcs: false, enable_export: false, eway_bill_threshold: 50000 })
  const allowNegativeStock = ref(false)
  const loading = ref(false)
  const error = ref<string | null>(null)

  const itemById = computed(() => new Map(items.value.map((i) => [i.id, i])))
  const methodById = computed(() => new Map(paymentMethods.value.map((m) => [m.id, m])))
  const firstWarehouseId = computed(() => options.value.warehouses[0]?.id ?? null)

  function setItems(records: ItemRecord[]): void {
    items.value = records.map((r) => buildItemOption(r, units.value, taxes.value, SALES_ITEM_RULES))
  }

  async function reloadItems(): Promise<void> {
    const loaded = await loadItems()
    units.value = loaded.units
    taxes.value = loaded.taxes
    setItems(loaded.items)
  }

  /** An item answered by the barcode look-up that the list of 500 did not hold. */
  function adoptItem(record: ItemRecord): ItemOption {
    const option = buildItemOption(record, units.value, taxes.value, SALES_ITEM_RULES)
    if (!itemById.value.has(option.id)) items.value = [...items.value, option]
    return option
  }

  /** Items found on the server (or in the store) join the list, so that they are chosen like the loaded ones. */
  function adoptItems(records: readonly ItemRecord[]): void {
    const known = itemById.value
    const fresh = records.filter((r) => !known.has(r.id)).map((r) => buildItemOption(r, units.value, taxes.value, SALES_ITEM_RULES))
    if (fresh.length > 0) items.value = [...items.value, ...fresh]
  }

  // The form loads the first 500 items; typed text is looked up on the server as well.
  /** True once the server (or the store) has answered the search and its items joined the list. */
  async function searchItems(text: string): Promise<boolean> {
    const wanted = text.trim()
    if (wanted.length < 2) return false
    try {
      adoptItems(await searchItemRecords(wanted))
      return true
    } catch {
      // The loaded list still answers; a failed search only finds nothing more.
      return false
    }
  }

  /** Fetches the facts of items the lines name but the list does not hold (a loaded or copied document). */
  async function ensureItems(ids: Iterable<number>): Promise<void> {
    const missing = [...new Set(ids)].filter((id) => !itemById.value.has(id))
    if (missing.length === 0) return
    const answers = await Promise.allSettled(missing.map((id) => loadItem(id)))
    adoptItems(answers.flatMap((a) => (a.status === 'fulfilled' ? [a.value] : [])))
  }

  /** A customer just made in the party form joins the list; answers its id, or null for a record that is not a customer. */
  function adoptCustomer(record: Record<string, unknown>): number | null {
    const parsed = partyOptionSchema.safeParse(record)
    if (!parsed.success || record.is_customer !== true) return null
    if (!options.value.customers.some((c) => c.id === parsed.data.id)) {
      options.value = { ...options.value, customers: [...options.value.customers, parsed.data] }
    }
    return parsed.data.id
  }

  // The three lists load together; settings are read once per page and fall back to their defaults.
  async function load(): Promise<void> {
    loading.value = true
    error.value = null
    try {
      const [methods, invoiceOptions] = await Promise.all([loadPaymentMethods(), loadInvoiceOptions(), reloadItems()])
      paymentMethods.value = methods
      options.value = invoiceOptions
    } catch (e) {
      error.value = e instanceof Error ? e.message : typeof e === 'object' && e && 'message' in e ? String(e.message) : 'Failed to load'
      throw e
    } finally {
      loading.value = false
    }
    await Promise.all([
      loadSalesSettings().then((s) => (salesSettings.value = s)).catch(() => undefined),
      loadAllowNegativeStock().then((v) => (allowNegativeStock.value = v)).catch(() => undefined),
      business.loadTaxSettings(),
    ])
  }

  /** The inventory setting may have been changed in Settings while this form sat in a background tab. */
  async function reloadStockSetting(): Promise<void> {
    allowNegativeStock.value = await loadAllowNegativeStock().catch(() => allowNegativeStock.value)
  }

  return {
    reloadStockSetting,
    paymentMethods, options, items, itemById, methodById, firstWarehouseId, salesSettings, allowNegativeStock, loading, error,
    taxEnabled: computed(() => business.taxEnabled),
    businessStateCode: computed(() => business.stateCode),
    load, reloadItems, adoptItem, adoptItems, searchItems, ensureItems, adoptCustomer,
  }
}

export type InvoiceOptionsState = ReturnType<typeof useInvoiceOptions>
