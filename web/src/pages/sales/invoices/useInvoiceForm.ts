import { computed, inject, nextTick, provide, ref, shallowReactive, shallowRef, watch } from 'vue'
import type { InjectionKey } from 'vue'
import { useRouter } from 'vue-router'
import { useSessionStore } from '@shell/session'
import { localIsoDate } from '@shell/format'
import { toast } from '@shell/toasts'
import { randomUuid } from '@offline/outbox/outboxRules'
import { failureMessage, failureStatus, idempotencyKeeper, saveFailureMessage } from '@pages/common/documents/idempotencyKey'
import type { IdempotencyKeeper, WriteKind } from '@pages/common/documents/idempotencyKey'
import type { ItemOption } from '@pages/common/documents/itemOptions'
import { quantityError, rateError } from '@pages/common/documents/lineLimits'
import { lineAmount, mrpSavings, netTotal } from '@pages/common/documents/lineTotals'
import { useDocumentLines } from '@pages/common/documents/useDocumentLines'
import { taxStatement } from '@pages/common/documents/taxStatement'
import { itemRecordSchema } from '@pages/common/documents/documentSchemas'
import type { PartyContext, StockFacts } from '@pages/common/documents/documentSchemas'
import {
  applySalesOrder, finalizeBody, formFromCopy, formFromInvoice, invoiceBody, newInvoiceForm,
} from './invoiceForm'
import type { InvoiceForm, InvoiceLine } from './invoiceForm'
import {
  createDraft, createInvoice, finalizeInvoice, loadCopyData, loadFulfilment, loadInvoice, loadItem, loadOpenOrders, loadParty, updateInvoice,
} from './invoiceApi'
import {
  creditGuard, defaultPaymentMethod, invoiceDateRange, invoiceTotalsOf, isCreditMethod, lineFigure, lineInUnit, lineMrpFigure, repricedLine,
  requestedByItem, salesLineDefaults, stockGuardOf, stockHint, validateInvoice, withLineTax, withPaymentMethod,
} from './invoiceRules'
import type { FieldErrors, StockHint } from './invoiceRules'
import type { SalesOrder, SavedInvoice } from './invoiceSchemas'
import type { InvoiceOptionsState } from './useInvoiceOptions'
import { useItemLookup } from './useItemLookup'
import { useTabHandOver } from '@app/tabs/useTabHandOver'

export const WALK_IN = 'walk-in' as const
export type CustomerChoice = number | typeof WALK_IN | null

export interface EntryRow {
  item_id: number | null
  quantity: number | null
  unit_id: number | null
  conversion_rate: number
  unit_price: number | null
  tax_id: number | null
}

const emptyEntry = (): EntryRow => ({ item_id: null, quantity: 1, unit_id: null, conversion_rate: 1, unit_price: null, tax_id: null })
const LIST_ROUTE = 'sales-invoices'
export const ITEM_FIELD_ID = 'inv-item'

type SaveAction = 'invoice' | 'draft' | 'update' | 'finalize'

/** The state and actions of one sales invoice form (new or edited). */
export function useInvoiceForm(options: InvoiceOptionsState, invoiceId: number | null, copyFrom: string | null) {
  const router = useRouter()
  const session = useSessionStore()
  const today = localIsoDate()
  const form = ref<InvoiceForm>(newInvoiceForm(today, null))
  // The lines are plain objects: a cell reads its own line through `lines.seen`, the sums read the
  // lines once per edit, and nothing walks the whole list on a keystroke.
  const lines = useDocumentLines<InvoiceLine>()
  /** Every line reader of the form that needs all lines: the array and one edit counter are its only dependencies. */
  function allLines(): readonly InvoiceLine[] {
    void lines.edits.value
    return form.value.items
  }
  function setForm(next: InvoiceForm): void {
    lines.adopt(next.items)
    form.value = next
  }
  function setLines(next: InvoiceLine[]): void {
    form.value.items = lines.adopt(next)
  }
  const lookup = useItemLookup(options, computed(() => form.value.warehouse_id))
  const customerChoice = ref<CustomerChoice>(null)
  const party = shallowRef<PartyContext | null>(null)
  const openOrders = shallowRef<SalesOrder[]>([])
  const salesOrderId = ref<number | null>(null)
  const copiedFromId = ref<number | null>(null)
  const status = ref<string | null>(null)
  const invoiceNumber = ref<string | null>(null)
  const ewayBill = ref<{ number: string; validUntil: string | null } | null>(null)
  const entry = ref<EntryRow>(emptyEntry())
  const errors = ref<FieldErrors>({})
  const saving = ref(false)
  const saved = shallowRef<SavedInvoice | null>(null)
  const dirty = ref(false)
  const ready = ref(false)
  // Set while a stored invoice (or a copy) fills the form: no customer effects, no round-off follow.
  let filling = false
  // Quantities of the edited invoice as stored: its own goods count as available again.
  const ownQuantities = shallowRef(new Map<number, number>())

  const isEdit = invoiceId !== null
  const mode = computed<'new' | 'draft' | 'active'>(() => (!isEdit ? 'new' : status.value === 'draft' ? 'draft' : 'active'))
  const canDiscount = computed(() => session.hasPermission('sales_invoices.discount'))
  const dateRange = computed(() => invoiceDateRange(session.user, today))
  const itemById = options.itemById

  // Each line's figures are worked out when it changes and re-added in line order, which gives the
  // very same sums as working every line out again (a running sum of differences would drift in the
  // last bits and could move the round-off by a paisa).
  const figureCache = computed(() => {
    const items = itemById.value
    return { totals: lines.cache((l) => lineFigure(l, items)), mrp: lines.cache((l) => lineMrpFigure(l, items)) }
  })
  const totals = computed(() => {
    const cache = figureCache.value.totals
    return invoiceTotalsOf(allLines().map((l) => cache.of(l)), form.value, canDiscount.value)
  })
  const net = computed(() => netTotal(totals.value.grandTotal, form.value.round_off))
  const savings = computed(() => {
    const cache = figureCache.value.mrp
    return mrpSavings(allLines().map((l) => cache.of(l)))
  })
  const paymentMethod = computed(() => (form.value.payment_method_id === null ? undefined : options.methodById.value.get(form.value.payment_method_id)))
  const isCredit = computed(() => isCreditMethod(paymentMethod.value))
  const requested = computed(() => requestedByItem(allLines()))

  /** Stock facts with the edited invoice's own quantities counted as available. */
  const stockFacts = computed(() => {
    const out = new Map<number, StockFacts>()
    for (const [id, f] of lookup.stock.value) out.set(id, { ...f, current_stock: f.current_stock + (ownQuantities.value.get(id) ?? 0) })
    return out
  })
  const stockMessage = computed(() => stockGuardOf(requested.value, stockFacts.value, options.allowNegativeStock.value))
  const creditMessage = computed(() =>
    creditGuard({
      isCreditMethod: isCredit.value,
      balance: party.value?.balance ?? null,
      creditLimit: party.value?.credit_limit ?? null,
      grandTotal: totals.value.grandTotal,
      receiptAmount: form.value.receipt_amount,
    }),
  )
  const guardMessage = computed(() => creditMessage.value ?? stockMessage.value)
  const partyState = computed(() => {
    const id = form.value.customer_id
    return id === null ? null : options.options.value.customers.find((c) => c.id === id)?.state_code ?? null
  })
  /** The totals as the panel shows them: taxable value, CGST + SGST or IGST, fare and round-off adding up to the net. */
  const statement = computed(() =>
    taxStatement({
      net: net.value, taxAmount: totals.value.taxAmount, fare: form.value.fare, roundOff: form.value.round_off,
      businessState: options.businessStateCode.value, partyState: partyState.value,
    }),
  )
  const customerChosen = computed(() => customerChoice.value !== null)
  const entryEnabled = computed(() => customerChosen.value && form.value.warehouse_id !== null)

  watch(
    () => totals.value.autoRoundOff,
    (value) => {
      if (!filling) form.value.round_off = value
    },
  )
  // The header's fields are watched one level deep; the lines, which may run to a thousand, mark the
  // form changed where they are edited instead of being walked on every keystroke.
  function markChanged(): void {
    if (ready.value && !filling) dirty.value = true
  }
  watch(form, markChanged, { deep: 1 })

  // The stock hint of each item, replaced only where it changes: a line's cells read their own item's
  // entry, so a quantity typed in one line does not repaint the hints of all the others.
  const stockHints = shallowReactive(new Map<number, StockHint>())
  // What each hint was worked out from: an item whose quantity and facts are unchanged is skipped.
  const hintInputs = new Map<number, { qty: number; facts: StockFacts | undefined }>()
  watch(
    [requested, stockFacts],
    ([wanted, facts]) => {
      for (const id of stockHints.keys()) if (!wanted.has(id)) stockHints.delete(id)
      for (const id of hintInputs.keys()) if (!wanted.has(id)) hintInputs.delete(id)
      for (const [id, qty] of wanted) {
        const seen = hintInputs.get(id)
        const f = facts.get(id)
        if (seen && seen.qty === qty && seen.facts === f) continue
        hintInputs.set(id, { qty, facts: f })
        const hint = stockHint(qty, f)
        const old = stockHints.get(id)
        if (!hint) stockHints.delete(id)
        else if (!old || old.text !== hint.text || old.tooltip !== hint.tooltip || old.tone !== hint.tone) stockHints.set(id, hint)
      }
    },
    { immediate: true },
  )

  const itemOf = (line: { item_id: number | null }): ItemOption | undefined => (line.item_id === null ? undefined : itemById.value.get(line.item_id))
  const priceCategoryId = () => party.value?.price_category_id ?? null

  function recomputeTaxes(): void {
    setLines(form.value.items.map((l) => withLineTax(l, itemOf(l))))
  }

  // ------------------------------------------------------------ customer

  async function customerChanged(choice: CustomerChoice): Promise<void> {
    salesOrderId.value = null
    openOrders.value = []
    if (choice === null || choice === WALK_IN) {
      party.value = null
      return
    }
    const [context] = await Promise.allSettled([
      loadParty(choice).then((p) => {
        if (customerChoice.value !== choice) return
        party.value = p
        setLines(form.value.items.map((l) => {
          const item = itemOf(l)
          return item ? repricedLine(l, item, p.price_category_id) : l
        }))
      }),
      mode.value === 'new'
        ? loadFulfilment(choice).then((d) => customerChoice.value === choice && (form.value.dispatch_type = d)).catch(() => undefined)
        : Promise.resolve(),
      loadOpenOrders(choice).then((o) => customerChoice.value === choice && (openOrders.value = o)).catch(() => undefined),
    ])
    if (context.status === 'rejected' && customerChoice.value === choice) party.value = null
  }

  function chooseCustomer(choice: CustomerChoice): void {
    customerChoice.value = choice
    form.value.customer_id = typeof choice === 'number' ? choice : null
    if (choice !== WALK_IN) {
      form.value.customer_name = ''
      form.value.customer_phone = ''
    }
    if (!filling) void customerChanged(choice)
  }

  function setWalkInDetails(name: string, phone: string): void {
    form.value.customer_name = name
    form.value.customer_phone = phone
  }

  const customerStateMissing = computed(() => {
    const id = form.value.customer_id
    if (id === null) return false
    const option = options.options.value.customers.find((c) => c.id === id)
    return option !== undefined && !option.state_code
  })

  // ------------------------------------------------------------ entry row and lines

  function chooseEntryItem(item: ItemOption | null): void {
    if (!item) {
      entry.value = { ...emptyEntry(), quantity: entry.value.quantity }
      return
    }
    const d = salesLineDefaults(item, priceCategoryId())
    entry.value = { ...entry.value, item_id: item.id, unit_id: d.unit_id, conversion_rate: d.conversion_rate, unit_price: d.unit_price, tax_id: d.tax_id }
    void lookup.fetchStock(item.id)
  }

  function changeEntryUnit(unitId: number): void {
    const item = itemOf(entry.value)
    if (!item) return
    const line = lineInUnit({ ...entry.value, tax_rate: null, tax_amount: 0 }, item, unitId)
    entry.value = { ...entry.value, unit_id: line.unit_id, conversion_rate: line.conversion_rate, unit_price: line.unit_price }
  }

  /** Appends the entry row as a line; false when it has no item yet. */
  function addEntry(): boolean {
    const e = entry.value
    const item = itemOf(e)
    if (!item) return false
    // Refused here, with the row kept as typed, rather than found only at save time.
    const refusal = quantityError(e.quantity) ?? rateError(e.unit_price)
    if (refusal) {
      toast('warn', 'Check the line', refusal, 4000)
      return false
    }
    const line: InvoiceLine = { ...e, tax_rate: null, tax_amount: 0 }
    form.value.items.push(...lines.adopt([withLineTax(line, item)]))
    markChanged()
    entry.value = emptyEntry()
    return true
  }

  function addItemAtOnce(item: ItemOption): void {
    chooseEntryItem(item)
    entry.value.quantity = 1
    addEntry()
  }

  function removeLine(index: number): void {
    form.value.items.splice(index, 1)
    markChanged()
  }

  // A line is changed where it stands: only what reads that line is worked out again.
  function replaceLine(index: number, next: InvoiceLine): void {
    const line = form.value.items[index]
    if (!line) return
    Object.assign(line, next)
    lines.touched(line)
    markChanged()
  }

  /** The line whose item is being changed in the item dialog, or null. */
  const changingLine = ref<number | null>(null)

  function changeLineItem(index: number, itemId: number): void {
    const item = itemById.value.get(itemId)
    const line = form.value.items[index]
    if (!item || !line) return
    replaceLine(index, repricedLine({ ...line }, item, priceCategoryId()))
    void lookup.fetchStock(itemId)
  }

  function changeLineUnit(index: number, unitId: number): void {
    const line = form.value.items[index]
    const item = line && itemOf(line)
    if (item) replaceLine(index, lineInUnit({ ...line }, item, unitId))
  }

  function changeLine(index: number, patch: Partial<Pick<InvoiceLine, 'quantity' | 'unit_price' | 'tax_id'>>): void {
    const line = form.value.items[index]
    if (line) replaceLine(index, withLineTax({ ...line, ...patch }, itemOf(line)))
  }

  const lineAmountOf = (l: InvoiceLine) => lineAmount(l.quantity, l.unit_price)

  // ------------------------------------------------------------ a new item typed into the item field

  /** The name the item form drawer opens with, or null while it is closed. */
  const newItemName = ref<string | null>(null)

  function openNewItem(name: string): void {
    newItemName.value = name
  }

  /** The item form saved the typed item: it joins the list and the warehouse's items, and the entry row takes it. */
  async function itemCreated(record: Record<string, unknown>): Promise<void> {
    newItemName.value = null
    const parsed = itemRecordSchema.safeParse(record)
    let item: ItemOption | undefined
    try {
      item = options.adoptItem(parsed.success ? parsed.data : await loadItem(Number(record.id)))
    } catch (e) {
      toast('error', 'Load Failed', failureMessage(e, 'The new item could not be read back'), 5000)
      return
    }
    lookup.joinWarehouse(item.id)
    chooseEntryItem(item)
  }

  /** Keyboard entry goes on at the item field once the customer is chosen. */
  function focusItemEntry(): void {
    void nextTick(() => document.getElementById(ITEM_FIELD_ID)?.focus())
  }

  // ------------------------------------------------------------ payment, orders, copies

  function choosePaymentMethod(id: number | null): void {
    setForm(withPaymentMethod(form.value, id === null ? undefined : options.methodById.value.get(id)))
  }

  const lineItemIds = (lines: readonly InvoiceLine[]): number[] => lines.flatMap((l) => (l.item_id === null ? [] : [l.item_id]))

  async function chooseOrder(orderId: number | null): Promise<void> {
    const order = openOrders.value.find((o) => o.id === orderId)
    if (!order) {
      salesOrderId.value = null
      return
    }
    setForm(applySalesOrder(form.value, order))
    salesOrderId.value = order.id
    recomputeTaxes()
    void lookup.refreshAll(lineItemIds(form.value.items))
    // Items beyond the loaded list: their tax and MRP come with their own records.
    await options.ensureItems(lineItemIds(form.value.items)).catch(() => undefined)
    recomputeTaxes()
  }

  async function fillFrom(next: InvoiceForm): Promise<void> {
    // Lines may name items the loaded list does not hold; their facts are fetched before the taxes are worked out.
    await options.ensureItems(lineItemIds(next.items)).catch(() => undefined)
    filling = true
    try {
      setForm(next)
      customerChoice.value = next.customer_id ?? WALK_IN
      recomputeTaxes()
      await nextTick()
    } finally {
      filling = false
    }
    if (next.customer_id !== null) {
      await Promise.allSettled([
        loadParty(next.customer_id).then((p) => (party.value = p)),
        loadOpenOrders(next.customer_id).then((o) => (openOrders.value = o)),
      ])
    }
    void lookup.refreshAll(next.items.flatMap((l) => (l.item_id === null ? [] : [l.item_id])))
  }

  async function copyFromInvoice(id: number | string): Promise<void> {
    try {
      const data = await loadCopyData(id)
      await fillFrom(formFromCopy(data, today))
      copiedFromId.value = data.copied_from_id ?? Number(id)
      form.value.round_off = totals.value.autoRoundOff
    } catch (e) {
      toast('error', 'Copy Failed', failureMessage(e, 'Failed to load invoice for copying'), 5000)
    }
  }

  // ------------------------------------------------------------ start

  function applyDefaultPaymentMethod(): void {
    const method = defaultPaymentMethod(options.paymentMethods.value, 'sales_invoice')
    if (method) setForm(withPaymentMethod(form.value, method))
  }

  async function start(): Promise<void> {
    try {
      await options.load()
    } catch (e) {
      toast('error', 'Load Failed', failureMessage(e, 'Failed to load invoice'), 5000)
      if (isEdit) await router.push({ name: LIST_ROUTE })
      return
    }
    if (isEdit) {
      try {
        const inv = await loadInvoice(invoiceId)
        status.value = inv.status
        invoiceNumber.value = inv.invoice_number
        ewayBill.value = inv.eway_bill_no ? { number: inv.eway_bill_no, validUntil: inv.eway_bill_valid_until } : null
        salesOrderId.value = inv.sales_order_id
        copiedFromId.value = inv.copied_from_id
        ownQuantities.value = inv.status === 'draft' ? new Map() : requestedByItem(inv.items.map((l) => ({ ...l, conversion_rate: l.conversion_rate ?? 1, quantity: Math.abs(l.quantity ?? 0), tax_rate: null, tax_amount: 0 })))
        await fillFrom(formFromInvoice(inv, today))
        salesOrderId.value = inv.sales_order_id
      } catch (e) {
        toast('error', 'Load Failed', failureMessage(e, 'Failed to load invoice'), 5000)
        await router.push({ name: LIST_ROUTE })
        return
      }
    } else {
      setForm(newInvoiceForm(today, options.firstWarehouseId.value))
      if (copyFrom) await copyFromInvoice(copyFrom)
      else applyDefaultPaymentMethod()
    }
    await nextTick()
    ready.value = true
    dirty.value = false
  }

  // ------------------------------------------------------------ saving

  const keepers = new Map<SaveAction, IdempotencyKeeper>()
  const keeper = (action: SaveAction): IdempotencyKeeper => {
    let k = keepers.get(action)
    if (!k) keepers.set(action, (k = idempotencyKeeper(randomUuid)))
    return k
  }

  /** Counts the saves refused by validation: the page brings the first marked field into view on each. */
  const errorsShown = shallowRef(0)
  function check(): boolean {
    errors.value = validateInvoice(form.value, { dateRange: dateRange.value })
    const clean = Object.keys(errors.value).length === 0
    if (!clean) errorsShown.value += 1
    return clean
  }

  function body() {
    return invoiceBody(form.value, { totals: totals.value, net: net.value, canDiscount: canDiscount.value, salesOrderId: salesOrderId.value, copiedFromId: copiedFromId.value })
  }

  // The list takes this form's tab, so no finished form is left behind in one.
  const handOver = useTabHandOver()
  async function leaveForList(): Promise<void> {
    dirty.value = false
    await handOver({ name: LIST_ROUTE })
  }

  async function attempt(action: SaveAction, kind: WriteKind, run: (key: string) => Promise<void>, failTitle: string, fallback: string): Promise<void> {
    const k = keeper(action)
    saving.value = true
    try {
      await run(k.current(JSON.stringify(body())))
      k.succeeded()
    } catch (e) {
      k.failed(kind, failureStatus(e))
      toast('error', failTitle, saveFailureMessage(e, fallback), 5000)
    } finally {
      saving.value = false
    }
  }

  function validationToast(): void {
    toast('error', 'Validation', 'Please fix the highlighted errors', 3000)
  }

  // An invoice worth nothing is more often a slip than a sale: it is saved only once the user says so.
  const zeroValueQuestion = ref(false)
  let zeroValueAnswered = false
  function confirmZeroValue(): void {
    zeroValueQuestion.value = false
    zeroValueAnswered = true
    void primaryAction().finally(() => (zeroValueAnswered = false))
  }
  function needsZeroValueAnswer(): boolean {
    if (zeroValueAnswered || net.value !== 0) return false
    zeroValueQuestion.value = true
    return true
  }

  async function saveInvoice(): Promise<void> {
    if (saving.value) return
    if (guardMessage.value) {
      toast('error', 'Cannot Save', guardMessage.value, 5000)
      return
    }
    if (!check()) return validationToast()
    if (needsZeroValueAnswer()) return
    await attempt('invoice', 'create', async (key) => {
      const result = await createInvoice(body(), key)
      const kept = { payment_method_id: form.value.payment_method_id, is_cheque: form.value.is_cheque, bank_account_upi_id: form.value.bank_account_upi_id }
      saved.value = result
      filling = true
      try {
        setForm({ ...newInvoiceForm(today, options.firstWarehouseId.value), ...kept })
        customerChoice.value = null
        party.value = null
        openOrders.value = []
        salesOrderId.value = null
        copiedFromId.value = null
        entry.value = emptyEntry()
        errors.value = {}
        await nextTick()
      } finally {
        filling = false
      }
      dirty.value = false
    }, 'Save Failed', 'Failed to save invoice')
  }

  async function saveDraft(): Promise<void> {
    if (saving.value) return
    if (!check()) return validationToast()
    const editing = mode.value === 'draft'
    await attempt('draft', editing ? 'update' : 'create', async (key) => {
      if (editing && invoiceId !== null) await updateInvoice(invoiceId, body(), key)
      else await createDraft(body(), key)
      toast('success', 'Saved', editing ? 'Draft updated' : 'Draft saved', 3000)
      await leaveForList()
    }, 'Save Failed', 'Failed to save draft')
  }

  async function updateActive(): Promise<void> {
    if (saving.value || invoiceId === null) return
    if (guardMessage.value) {
      toast('error', 'Cannot Save', guardMessage.value || 'Please resolve credit or stock issues before saving', 5000)
      return
    }
    if (!check()) {
      toast('error', 'Validation', Object.values(errors.value)[0], 4000)
      return
    }
    if (needsZeroValueAnswer()) return
    await attempt('update', 'update', async (key) => {
      await updateInvoice(invoiceId, body(), key)
      toast('success', 'Updated', 'Invoice updated successfully', 3000)
      await leaveForList()
    }, 'Update Failed', 'Failed to update invoice')
  }

  async function finalize(): Promise<void> {
    if (saving.value || invoiceId === null) return
    if (guardMessage.value) {
      toast('error', 'Cannot Finalize', guardMessage.value || 'Please resolve credit or stock issues before finalizing', 5000)
      return
    }
    if (!check()) return validationToast()
    if (needsZeroValueAnswer()) return
    await attempt('finalize', 'update', async (key) => {
      await updateInvoice(invoiceId, body(), key)
      await finalizeInvoice(invoiceId, finalizeBody(form.value), key)
      toast('success', 'Finalized', 'Invoice finalized successfully', 3000)
      await leaveForList()
    }, 'Finalize Failed', 'Failed to finalize invoice')
  }

  /** Ctrl/Cmd+S: the primary action of the current mode. */
  function primaryAction(): Promise<void> {
    if (mode.value === 'new') return saveInvoice()
    if (mode.value === 'draft') return finalize()
    return updateActive()
  }

  async function discard(): Promise<void> {
    await leaveForList()
  }

  return {
    form, entry, errors, errorsShown, saving, saved, dirty, ready, mode, status, invoiceNumber, ewayBill,
    customerChoice, party, openOrders, salesOrderId, copiedFromId,
    totals, net, statement, savings, paymentMethod, isCredit, requested, stockFacts, stockHints, stockMessage, creditMessage, guardMessage,
    entryEnabled, customerStateMissing, canDiscount, dateRange, lookup, options,
    seenLine: lines.seen, lineKey: lines.keyOf,
    start, chooseCustomer, setWalkInDetails, chooseEntryItem, changeEntryUnit, addEntry, addItemAtOnce, removeLine,
    changeLineItem, changeLineUnit, changeLine, lineAmountOf, focusItemEntry, choosePaymentMethod, chooseOrder, copyFromInvoice,
    newItemName, openNewItem, itemCreated, changingLine,
    saveInvoice, saveDraft, updateActive, finalize, primaryAction, zeroValueQuestion, confirmZeroValue, discard, leaveForList, itemOf,
  }
}

export type InvoiceFormState = ReturnType<typeof useInvoiceForm>

const KEY: InjectionKey<InvoiceFormState> = Symbol('invoiceForm')

export function provideInvoiceForm(state: InvoiceFormState): void {
  provide(KEY, state)
}

/** The form of the page this component sits in. */
export function useInvoiceFormContext(): InvoiceFormState {
  const state = inject(KEY)
  if (!state) throw new Error('The invoice form components need the invoice page around them')
  return state
}
