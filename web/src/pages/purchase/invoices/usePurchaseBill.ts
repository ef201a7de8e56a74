import { computed, ref, watch } from 'vue'
import { normalizeError } from '@shell/apiError'
import { localIsoDate } from '@shell/format'
import { showToast } from '@shell/toasts'
import type { Row } from '@api/resourceClient'
import { randomUuid } from '@offline/outbox/outboxRules'
import { idempotencyKeeper, saveFailureMessage } from '@pages/common/documents/idempotencyKey'
import { quantityError, rateError } from '@pages/common/documents/lineLimits'
import { useDocumentLines } from '@pages/common/documents/useDocumentLines'
import {
  BILL_TEXTS, billFromStored, billLineFigure, billRequestBody, billTotalsOf, changeLineItem, changeLineUnit, defaultPaymentMethod, fillFromCopy, fillFromOrder,
  hasTdsOrTcs, isCreditMethod, lineFor, newBill, notAvailableText, notFoundText, openOrders, purchaseItemOptions, validateBill, withTax,
} from './purchaseBill'
import type { BillForm, BillLine, FieldErrors, PaymentMethod, PurchaseItemOption, TaxOption } from './purchaseBill'
import type { BillOptions, PurchaseBillClient, StockFacts } from './purchaseBillClient'

/** The purchase bill form's state and actions; the components only render them. */
export function usePurchaseBill(client: PurchaseBillClient) {
  const form = ref<BillForm>(newBill(localIsoDate(), null))
  const billId = ref<number | null>(null)
  const billNumber = ref<string | null>(null)
  const options = ref<BillOptions>({ suppliers: [], warehouses: [] })
  const methods = ref<PaymentMethod[]>([])
  const taxes = ref<TaxOption[]>([])
  const items = ref(new Map<number, PurchaseItemOption>())
  const tcsEnabled = ref(false)
  const tdsOpen = ref(false)
  const supplierBalance = ref<number | null>(null)
  const orders = ref<Row[]>([])
  const stock = ref(new Map<number, StockFacts>())
  const errors = ref<FieldErrors>({})
  const entry = ref<BillLine | null>(null)
  const loading = ref(false)
  const saving = ref(false)
  const dirty = ref(false)
  const saved = ref<{ id: number; number: string } | null>(null)
  const key = idempotencyKeeper(randomUuid)
  let filling = false

  // The lines are plain objects: a row reads its own line through `lines.seen`, and the totals re-add
  // figures kept per line (in line order, so the sums are those of working every line out again).
  const lines = useDocumentLines<BillLine>()
  const figures = lines.cache(billLineFigure)
  function setForm(next: BillForm): void {
    lines.adopt(next.items)
    form.value = next
  }
  function linesChanged(): void {
    if (!filling) dirty.value = true
  }
  const totals = computed(() => {
    void lines.edits.value
    return billTotalsOf(form.value.items.map((l) => figures.of(l)), form.value)
  })
  const activeItems = computed(() => [...items.value.values()].filter((i) => i.is_active))
  const entryEnabled = computed(() => form.value.vendor_id !== null && form.value.warehouse_id !== null)
  const method = computed(() => methods.value.find((m) => m.id === form.value.payment_method_id) ?? null)
  const supplier = computed(() => options.value.suppliers.find((s) => s.id === form.value.vendor_id) ?? null)
  const supplierWithoutState = computed(() => supplier.value !== null && !supplier.value.state_code)

  // The round-off follows the automatic one whenever that changes, also while a bill loads.
  // Synchronous, so that a save right after a change never sends the previous round-off.
  watch(() => totals.value.autoRoundOff, (auto) => (form.value.round_off = auto), { flush: 'sync' })
  // The header one level deep; the lines, which may run to a thousand, mark the bill changed where they are edited.
  watch(form, () => {
    if (!filling) dirty.value = true
  }, { deep: 1 })

  const itemOf = (id: number | null): PurchaseItemOption | undefined => (id === null ? undefined : items.value.get(id))

  async function fetchStock(itemId: number | null): Promise<void> {
    const wh = form.value.warehouse_id
    if (itemId === null || wh === null) return
    try {
      const facts = await client.stockFacts(wh, itemId)
      stock.value = new Map(stock.value).set(itemId, facts)
    } catch {
      // Stock facts only inform; a failed read leaves the line as it is.
    }
  }

  let units: Parameters<typeof purchaseItemOptions>[1] = []
  let taxRecords: Parameters<typeof purchaseItemOptions>[2] = []
  async function loadItems(): Promise<void> {
    const [raw, itemOptions] = await Promise.all([client.items(), client.itemOptions()])
    taxes.value = itemOptions.taxes
    units = itemOptions.units
    taxRecords = itemOptions.taxes
    items.value = new Map(purchaseItemOptions(raw, itemOptions.units, itemOptions.taxes).map((i) => [i.id, i]))
  }

  /** Items the server found beyond the loaded list join it, so that they can be chosen like the others. */
  function adopt(raw: readonly unknown[]): void {
    const found = purchaseItemOptions(raw, units, taxRecords).filter((i) => !items.value.has(i.id))
    if (found.length === 0) return
    const next = new Map(items.value)
    for (const item of found) next.set(item.id, item)
    items.value = next
  }

  /** Fetches the records of items that stored lines name but the loaded list does not hold. */
  async function ensureItems(lines: unknown): Promise<void> {
    const ids = Array.isArray(lines) ? lines.map((l: Row) => l.item_id).filter((id): id is number => typeof id === 'number') : []
    const missing = [...new Set(ids)].filter((id) => !items.value.has(id))
    if (missing.length === 0) return
    const answers = await Promise.allSettled(missing.map((id) => client.item(id)))
    adopt(answers.flatMap((a) => (a.status === 'fulfilled' ? [a.value] : [])))
  }

  // The server is asked as the user types a name; an answer overtaken by a later one is dropped.
  let searchTimer: ReturnType<typeof setTimeout> | undefined
  let searchRound = 0
  function searchItems(text: string): Promise<void> {
    clearTimeout(searchTimer)
    const wanted = text.trim()
    if (wanted.length < 2) return Promise.resolve()
    const round = ++searchRound
    return new Promise((resolve) => {
      searchTimer = setTimeout(() => {
        client.searchItems(wanted).then((raw) => {
          if (round === searchRound) adopt(raw)
        }).catch(() => undefined).finally(resolve)
      }, 250)
    })
  }

  // ---- supplier, orders, copies ----

  async function chooseSupplier(id: number | null): Promise<void> {
    form.value.vendor_id = id
    form.value.purchase_order_id = null
    supplierBalance.value = null
    orders.value = []
    if (id === null) return
    const [balance, list] = await Promise.allSettled([filling ? Promise.resolve(null) : client.supplierBalance(id), client.supplierOrders(id)])
    if (form.value.vendor_id !== id) return
    supplierBalance.value = balance.status === 'fulfilled' ? balance.value : null
    orders.value = list.status === 'fulfilled' ? openOrders(list.value) : []
  }

  async function createSupplier(name: string): Promise<void> {
    const row = await client.createSupplier(name)
    // Given up, or saved as a customer only: the bill keeps its supplier.
    if (!row || row.is_vendor !== true) return
    options.value.suppliers = [...options.value.suppliers, { id: Number(row.id), name: String(row.name ?? name), state_code: (row.state_code as string | null) ?? null }]
    await chooseSupplier(Number(row.id))
  }

  async function chooseOrder(id: number | null): Promise<void> {
    const order = orders.value.find((o) => o.id === id)
    if (!order) {
      form.value.purchase_order_id = null
      return
    }
    await ensureItems(order.items)
    setForm(fillFromOrder(form.value, order, items.value))
    for (const l of form.value.items) void fetchStock(l.item_id)
  }

  async function copyFrom(id: number): Promise<void> {
    try {
      const copy = await client.copyData(id)
      await ensureItems(copy.items)
      filling = true
      setForm(fillFromCopy(form.value, copy, items.value))
      if (form.value.vendor_id !== null) await chooseSupplier(form.value.vendor_id)
    } catch (error) {
      showToast({ severity: 'error', summary: BILL_TEXTS.copyFailedTitle, detail: normalizeError(error).message || BILL_TEXTS.copyFailed, life: 5000 })
    } finally {
      filling = false
    }
  }

  // ---- payment ----

  function choosePaymentMethod(id: number | null): void {
    form.value.payment_method_id = id
    const chosen = methods.value.find((m) => m.id === id)
    if (!chosen?.has_cheque_facility) form.value.is_cheque = false
    if (chosen?.type !== 'upi') form.value.bank_account_upi_id = null
  }

  function payInFull(): void {
    form.value.receipt_amount = totals.value.netTotal
  }

  // ---- lines ----

  function chooseEntryItem(id: number | null): void {
    const item = itemOf(id)
    entry.value = item ? lineFor(item, entry.value?.quantity ?? 1) : null
    if (item) void fetchStock(item.id)
  }

  function setEntry(change: Partial<BillLine>): void {
    if (!entry.value) return
    const item = itemOf(entry.value.item_id)
    if (change.unit_id !== undefined && item && change.unit_id !== null) entry.value = changeLineUnit(entry.value, item, change.unit_id)
    else entry.value = withTax({ ...entry.value, ...change }, item?.taxes ?? taxes.value)
  }

  function addEntry(): void {
    if (!entry.value || entry.value.item_id === null) return
    // Refused here, with the row kept as typed, rather than found only at save time.
    const refusal = quantityError(entry.value.quantity) ?? rateError(entry.value.unit_price)
    if (refusal) {
      showToast({ severity: 'warn', summary: 'Check the line', detail: refusal, life: 4000 })
      return
    }
    form.value.items.push(...lines.adopt([{ ...entry.value }]))
    entry.value = null
    linesChanged()
  }

  function setLineItem(index: number, id: number): void {
    const item = itemOf(id)
    const line = form.value.items[index]
    if (!item || !line) return
    replaceLine(line, changeLineItem(line, item))
    void fetchStock(id)
  }

  function setLine(index: number, change: Partial<BillLine>): void {
    const line = form.value.items[index]
    if (!line) return
    const item = itemOf(line.item_id)
    if (change.unit_id !== undefined && change.unit_id !== null && item) replaceLine(line, changeLineUnit(line, item, change.unit_id))
    else replaceLine(line, withTax({ ...line, ...change }, item?.taxes.length ? item.taxes : taxes.value))
  }

  // A line is changed where it stands: only its row and the totals are worked out again.
  function replaceLine(line: BillLine, next: BillLine): void {
    Object.assign(line, next)
    lines.touched(line)
    linesChanged()
  }

  function removeLine(index: number): void {
    form.value.items.splice(index, 1)
    linesChanged()
  }

  /** A scanned code adds its item at once with quantity 1. */
  async function scan(code: string): Promise<boolean> {
    const trimmed = code.trim()
    if (!trimmed) return false
    try {
      const hit = await client.lookup(trimmed)
      if (typeof hit.id === 'number' && !items.value.has(hit.id)) adopt([hit])
      const item = itemOf(typeof hit.id === 'number' ? hit.id : null)
      if (!item || !item.is_active) {
        showToast({ severity: 'warn', summary: BILL_TEXTS.notAvailableTitle, detail: notAvailableText(trimmed), life: 2500 })
        return false
      }
      form.value.items.push(...lines.adopt([lineFor(item, 1)]))
      linesChanged()
      void fetchStock(item.id)
      return true
    } catch {
      showToast({ severity: 'warn', summary: BILL_TEXTS.notFoundTitle, detail: notFoundText(trimmed), life: 2500 })
      return false
    }
  }

  // ---- opening and saving ----

  function freshBill(previous: BillForm | null): BillForm {
    const bill = newBill(localIsoDate(), options.value.warehouses[0]?.id ?? null)
    if (previous) {
      bill.payment_method_id = previous.payment_method_id
      bill.is_cheque = previous.is_cheque
      bill.bank_account_upi_id = previous.bank_account_upi_id
    } else {
      bill.payment_method_id = defaultPaymentMethod(methods.value, 'purchase_invoice')?.id ?? null
    }
    return bill
  }

  /** Loads what the form offers, then the bill being edited or a new one; false when the bill could not be loaded. */
  async function open(id: number | null, copyFromId: number | null): Promise<boolean> {
    loading.value = true
    filling = true
    billId.value = id
    try {
      const [m, o, settings] = await Promise.all([
        client.paymentMethods().catch(() => []),
        client.billOptions(),
        client.salesSettings().catch((): Row => ({})),
        loadItems(),
      ])
      methods.value = m
      options.value = o
      tcsEnabled.value = settings.enable_tcs === true
      if (id !== null) {
        try {
          const stored = await client.load(id)
          await ensureItems(stored.items)
          billNumber.value = typeof stored.invoice_number === 'string' ? stored.invoice_number : null
          setForm(billFromStored(stored, items.value))
          tdsOpen.value = hasTdsOrTcs(form.value)
          if (form.value.vendor_id !== null) await chooseSupplier(form.value.vendor_id)
        } catch (error) {
          showToast({ severity: 'error', summary: BILL_TEXTS.loadFailedTitle, detail: normalizeError(error).message || BILL_TEXTS.loadFailed, life: 5000 })
          return false
        }
      } else {
        setForm(freshBill(null))
        if (copyFromId !== null) await copyFrom(copyFromId)
      }
      return true
    } catch (error) {
      showToast({ severity: 'error', summary: BILL_TEXTS.loadFailedTitle, detail: normalizeError(error).message || BILL_TEXTS.loadFailed, life: 5000 })
      return false
    } finally {
      loading.value = false
      // The round-off watcher and the dirty watcher run after this tick; the form counts as unchanged.
      setTimeout(() => {
        filling = false
        dirty.value = false
      })
    }
  }

  /** Validates and writes the bill; answers 'created', 'updated' or null when nothing was saved. */
  async function save(): Promise<'created' | 'updated' | null> {
    if (saving.value) return null
    const found = validateBill(form.value)
    errors.value = found
    if (Object.keys(found).length > 0) {
      showToast({ severity: 'error', summary: BILL_TEXTS.validationTitle, detail: BILL_TEXTS.validation, life: 3000 })
      return null
    }
    saving.value = true
    const body = billRequestBody(form.value, totals.value)
    try {
      const id = billId.value
      if (id !== null) {
        await client.update(id, body, key.current(JSON.stringify(body)))
        key.succeeded()
        dirty.value = false
        showToast({ severity: 'success', summary: BILL_TEXTS.updatedTitle, detail: BILL_TEXTS.updated, life: 3000 })
        return 'updated'
      }
      const created = await client.create(body, key.current(JSON.stringify(body)))
      key.succeeded()
      saved.value = { id: Number(created.id), number: String(created.invoice_number ?? created.id) }
      filling = true
      setForm(freshBill(form.value))
      supplierBalance.value = null
      orders.value = []
      entry.value = null
      setTimeout(() => {
        filling = false
        dirty.value = false
      })
      return 'created'
    } catch (error) {
      const e = normalizeError(error)
      key.failed(billId.value !== null ? 'update' : 'create', e.status)
      if (e.errors) errors.value = Object.fromEntries(Object.entries(e.errors).map(([k, v]) => [k, v[0] ?? '']))
      showToast({ severity: 'error', summary: BILL_TEXTS.saveFailedTitle, detail: saveFailureMessage(error, BILL_TEXTS.saveFailed), life: 5000 })
      return null
    } finally {
      saving.value = false
    }
  }

  /**
   * The item form saved a new item: it joins the list and is chosen in the entry row. The list is not
   * read again: a catalogue beyond 500 items would not bring the new one, and the items found by
   * search for the lines already entered would be dropped.
   */
  function itemCreated(item: Row): void {
    adopt([item])
    if (typeof item.id === 'number') chooseEntryItem(item.id)
  }

  return {
    form, seenLine: lines.seen, lineKey: lines.keyOf, billId, billNumber, options, methods, taxes, items, activeItems, tcsEnabled, tdsOpen, supplierBalance, orders, stock, errors, entry, loading, saving,
    dirty, saved, totals, entryEnabled, method, supplierWithoutState, isCredit: computed(() => isCreditMethod(method.value)),
    open, save, chooseSupplier, createSupplier, chooseOrder, copyFrom, choosePaymentMethod, payInFull, chooseEntryItem, setEntry, addEntry,
    setLineItem, setLine, removeLine, scan, searchItems, itemCreated, searchBills: (text: string) => client.search(text),
  }
}

export type PurchaseBillState = ReturnType<typeof usePurchaseBill>
