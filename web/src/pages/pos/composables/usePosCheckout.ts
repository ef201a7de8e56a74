import { computed, onScopeDispose, ref, shallowRef, watch } from 'vue'
import { useRoute, useRouter } from 'vue-router'
import { registerShortcut } from '@app/shortcuts/shortcuts'
import { isDesktopHost } from '@shell/bridge'
import { useConnectionStore } from '@shell/connection'
import { parseTenantId, storedTenantId } from '@shell/tenant'
import { useSessionStore } from '@shell/session'
import { showToast } from '@shell/toasts'
import { errorText } from '@offline/outbox/outboxTexts'
import { usePosOutbox } from '@offline/outbox/posOutbox'
import { DAY_CLOSE_PATH } from '@offline/outbox/useOutboxControls'
import { usePosPrint } from '@print/usePosPrint'
import { readingAhead } from '../catalogueSource'
import { posClient } from '../posClient'
import type { PosClient } from '../posClient'
import { draftBody, restoreFromBody, restoreFromInvoice } from '../posEdit'
import type { RestoredSale } from '../posEdit'
import { holdOrder, resumeLines } from '../posHeldOrders'
import type { HeldOrder } from '../posHeldOrders'
import { keepSale } from '../posKeptSale'
import type { KeptSale } from '../posKeptSale'
import { totalQty } from '../posCart'
import type { CartLine, EditState, PosOptions } from '../posTypes'
import { isRecord } from '@shell/isRecord'
import { forgetKeptSale, loadKeptSale, storeKeptSale } from './keptSaleStorage'
import { usePosCart } from './usePosCart'
import { usePosCatalogue } from './usePosCatalogue'
import { usePosCustomer } from './usePosCustomer'
import { usePosHeldOrders } from './usePosHeldOrders'
import { usePosPayments } from './usePosPayments'
import { usePosPicker } from './usePosPicker'
import { usePosSale } from './usePosSale'
import { usePosShift } from './usePosShift'
import { catalogueCache, loadPosOptions } from './usePosStart'

export const POS_SHORTCUTS = [
  { key: 'P', label: 'Complete Payment' },
  { key: 'H', label: 'Hold Order' },
  { key: 'R', label: 'Reset Cart' },
  { key: 'D', label: 'View Held Orders' },
  { key: 'F', label: 'Focus Product Search' },
  { key: 'U', label: 'Focus Customer' },
  { key: 'I', label: 'Focus Discount' },
  { key: 'E', label: 'Focus Fare' },
] as const
// The fields these keys reach (the discount exists only for users who may give one).
const FIELD_KEYS: ReadonlyArray<readonly [string, string]> = [
  ['u', 'pos-customer-input'],
  ['i', 'pos-discount'],
  ['e', 'pos-fare'],
]
export const POS_SHORTCUT_GROUP = 'POS'
const HOLD_FAILED = 'Could not hold the order: this device did not store it (storage full or unavailable).'
const KEEP_DELAY_MS = 250
const SALE_RESTORED = { severity: 'info', summary: 'Sale restored', detail: 'The sale in progress was kept through the reload.', life: 4000 } as const

/** The whole checkout: start-up, cart, customer, payments, completion, held orders and keys. */
export function usePosCheckout(client: PosClient = posClient) {
  const route = useRoute()
  const router = useRouter()
  const session = useSessionStore()
  const outbox = usePosOutbox()
  const posPrint = usePosPrint()
  const connection = useConnectionStore()

  const options = shallowRef<PosOptions | null>(null)
  const loading = ref(true)
  const loadError = ref<string | null>(null)
  const warehouseId = ref<number | null>(null)
  const pendingWarehouse = ref<number | null>(null)
  const edit = ref<EditState>(null)
  const helpVisible = ref(false)
  const searchFocus = ref(0)

  const shift = usePosShift(client)
  const catalogue = usePosCatalogue(client)
  const cart = usePosCart()
  const customer = usePosCustomer(client, () => session.hasPermission('parties.create'))
  const payments = usePosPayments(computed(() => cart.totals.value.grandTotal))
  const held = usePosHeldOrders()
  const picker = usePosPicker(catalogue, cart, client, shift.allow)

  const desktop = isDesktopHost()
  const canDiscount = computed(() => session.hasPermission('pos.discount'))
  const canPay = computed(() => session.hasPermission(edit.value?.kind === 'online' ? 'pos.edit' : 'pos.create'))
  const cashMethod = computed(() => options.value?.system_cash_payment_method ?? null)
  const otherMethod = computed(() => options.value?.pos_payment_default ?? null)
  const cashLabel = computed(() => cashMethod.value?.name || 'Cash')
  const companyName = computed(() => {
    const name = session.user?.business_name
    return typeof name === 'string' ? name : ''
  })
  const warehouses = computed(() => options.value?.warehouses ?? [])
  const warehouse = computed(() => warehouses.value.find((w) => w.id === warehouseId.value) ?? null)

  function removeQuery(name: string): void {
    if (!(name in route.query)) return
    const query = { ...route.query }
    delete query[name]
    void router.replace({ query })
  }

  function clearAll(): void {
    cart.clear()
    payments.reset()
    customer.clear()
  }

  const sale = usePosSale({
    client,
    cart,
    payments,
    customer,
    warehouseId,
    edit,
    canDiscount,
    cashMethod,
    otherMethod,
    cashLabel,
    companyName,
    allowed: shift.allow,
    clearAll: () => {
      clearAll()
      if (edit.value?.kind !== 'online') edit.value = null
    },
    endOnlineEdit: () => {
      edit.value = null
      removeQuery('edit_id')
    },
    openDayClose: () => {
      edit.value = null
      void router.push(DAY_CLOSE_PATH)
    },
  })

  /** Selects a warehouse; its stock loads in the background (the options carry a first copy). */
  function useWarehouse(id: number): void {
    warehouseId.value = id
    void catalogue.loadStock(id)
  }

  /** A change of warehouse with lines in the cart waits for "Switch Warehouse?". */
  function selectWarehouse(id: number): void {
    if (id === warehouseId.value) return
    if (cart.cart.value.length > 0) {
      pendingWarehouse.value = id
      return
    }
    useWarehouse(id)
  }

  function confirmWarehouse(yes: boolean): void {
    const id = pendingWarehouse.value
    pendingWarehouse.value = null
    if (!yes || id === null) return
    cart.replace([])
    useWarehouse(id)
  }

  function firstWarehouse(): void {
    const first = warehouses.value[0]
    if (first) useWarehouse(first.id)
  }

  function apply(restored: RestoredSale): void {
    cart.replace(restored.lines)
    cart.setFare(restored.fare)
    cart.setDiscount(restored.discount)
    if (restored.extraCustomer) customer.addCustomers([restored.extraCustomer])
    const chosen = customer.customers.value.find((c) => c.id === restored.customer.customerId)
    if (chosen) customer.choose(chosen)
    else customer.setWalkin(restored.customer.walkinName, restored.customer.walkinPhone)
    payments.state.value = restored.payments
  }

  function openWarehouseOf(restored: RestoredSale): void {
    if (restored.warehouseId !== null && warehouses.value.some((w) => w.id === restored.warehouseId)) useWarehouse(restored.warehouseId)
    else firstWarehouse()
  }

  async function openQueued(localId: string, opts: PosOptions): Promise<void> {
    try {
      const sale = (await outbox.list()).find((s) => s.localId === localId)
      removeQuery('hold_edit')
      if (!sale || !sale.payload) {
        showToast({ severity: 'warn', summary: 'Uninvoiced sale not found', detail: 'It may have been uploaded or removed already.', life: 3000 })
        firstWarehouse()
        return
      }
      const restored = restoreFromBody(sale.payload.invoice, sale.payload.slip.lines, opts)
      const reference = typeof sale.payload.slip.reference === 'string' ? sale.payload.slip.reference : ''
      openWarehouseOf(restored)
      apply(restored)
      edit.value = { kind: 'queued', localId, reference }
      showToast({ severity: 'info', summary: 'Editing uninvoiced sale', detail: 'Correct it, then Complete to re-save it as an uninvoiced sale.', life: 4000 })
    } catch (error) {
      showToast({ severity: 'error', summary: 'Load Failed', detail: errorText(error, 'Failed to open the uninvoiced sale'), life: 4000 })
      firstWarehouse()
    }
  }

  async function openOnline(id: number, opts: PosOptions): Promise<void> {
    try {
      const invoice = await client.load(id)
      const restored = restoreFromInvoice(isRecord(invoice) ? invoice : {}, opts)
      openWarehouseOf(restored)
      apply(restored)
      edit.value = { kind: 'online', id, number: restored.invoiceNumber, date: restored.invoiceDate }
    } catch (error) {
      showToast({ severity: 'error', summary: 'Load Failed', detail: errorText(error, 'Failed to load POS invoice for editing'), life: 4000 })
      firstWarehouse()
    }
  }

  async function openDraft(id: number, opts: PosOptions): Promise<void> {
    try {
      const body = draftBody(await client.loadDraft(id))
      removeQuery('draft_id')
      const restored = restoreFromBody(body ?? {}, [], opts)
      openWarehouseOf(restored)
      apply(restored)
      edit.value = { kind: 'draft', id }
      showToast({ severity: 'info', summary: 'Editing uninvoiced sale', detail: 'Correct it, then Complete to re-save it as an uninvoiced draft.', life: 4000 })
    } catch (error) {
      showToast({ severity: 'error', summary: 'Load Failed', detail: errorText(error, 'Failed to load the uninvoiced draft for editing'), life: 4000 })
      firstWarehouse()
    }
  }

  const owner = () => ({ tenantId: storedTenantId(), userId: parseTenantId(session.user?.id) })

  // A duplicate-request answer reloads the page: the sale in progress is kept on the device
  // first, with the key of a save whose answer is unknown, so that its retry is booked once.
  function keepForReload(): void {
    const { tenantId, userId } = owner()
    if (tenantId === null) return
    const chosen = customer.chosen.value
    const kept = keepSale({
      tenantId,
      userId,
      cart: cart.cart.value,
      customer: customer.state.value,
      chosen: chosen ? { id: chosen.id, name: chosen.name, phone: chosen.phone } : null,
      warehouse: warehouse.value,
      discount: cart.discount.value,
      fare: cart.fare.value,
      total: cart.totals.value.grandTotal,
      edit: edit.value,
      key: sale.heldKey(),
      now: new Date(),
    })
    if (kept) storeKeptSale(kept)
  }
  watch(
    () => connection.status,
    (status) => {
      if (status === 'stale') keepForReload()
    },
    { flush: 'sync' },
  )

  // The sale in progress is kept on the device as it changes, so that a reload or a crash of the window
  // brings it back. An emptied cart (a completed or cleared sale) forgets it at once. A sale kept for
  // another address is never overwritten from this page: it waits for the page opened without one.
  let keepTimer: ReturnType<typeof setTimeout> | null = null
  let keptElsewhere = false
  // True until the opening has restored what it restores: an empty cart then is not a cleared sale.
  let settling = true
  function keepNow(): void {
    if (keepTimer !== null) clearTimeout(keepTimer)
    keepTimer = null
    if (loading.value || settling || loadError.value !== null) return
    if (keptElsewhere) return
    if (cart.cart.value.length > 0) keepForReload()
    else forgetKeptSale()
  }
  watch(
    [cart.cart, cart.discount, cart.fare, customer.state, warehouseId, edit],
    () => {
      if (cart.cart.value.length === 0) keepNow()
      else if (keepTimer === null) keepTimer = setTimeout(keepNow, KEEP_DELAY_MS)
    },
    // Synchronous, so that a completed sale is forgotten before anything else can run.
    { deep: 1, flush: 'sync' },
  )
  window.addEventListener('pagehide', keepNow)
  onScopeDispose(() => {
    window.removeEventListener('pagehide', keepNow)
    keepNow()
  })

  // A sale kept for another edit than the address asks for waits until the page opens without one.
  function keptFitsAddress(kept: KeptSale, holdEdit: string | null, editId: number, draftId: number): boolean {
    if (holdEdit !== null || (Number.isInteger(draftId) && draftId > 0)) return false
    if (!Number.isInteger(editId) || editId <= 0) return true
    return kept.edit?.kind === 'online' && kept.edit.id === editId
  }

  function restoreKept(kept: KeptSale, lines: CartLine[]): void {
    const order = kept.order
    if (warehouses.value.some((w) => w.id === order.warehouseId)) useWarehouse(order.warehouseId)
    else firstWarehouse()
    const byId = new Map(catalogue.index.value.items.map((i) => [i.id, i]))
    cart.replace(lines.map((l) => ({ ...l, item: byId.get(l.item.id) ?? l.item })))
    cart.setFare(order.fareAmount)
    cart.setDiscount({ isPercent: order.discountIsPercent, input: order.discountInput })
    customer.clear()
    if (order.customerId > 0) {
      const known = customer.customers.value.find((c) => c.id === order.customerId)
      customer.choose(known ?? { id: order.customerId, name: order.customerName, phone: kept.customerPhone })
    } else customer.setWalkin(kept.walkinName, kept.walkinPhone)
    edit.value = kept.edit
    if (kept.key) sale.adoptKey(kept.key.value, kept.key.body)
    showToast(SALE_RESTORED)
  }

  /** Options, then the catalogue: the page shows with the first cards, the rest of the items keep coming. */
  async function loadCatalogue(plain: boolean): Promise<PosOptions> {
    // The kept copy is read while the options are on their way: the first cards need both.
    const kept = catalogueCache().then(readingAhead)
    const { options: opts, withItems } = await loadPosOptions(client)
    options.value = opts
    customer.customers.value = opts.customers
    if (withItems) {
      void kept.then((k) => k.drop())
      catalogue.load(opts.items)
      return opts
    }
    const catchUp = !(desktop && connection.status !== 'up')
    const { firstCards, complete } = catalogue.loadFrom(await kept, opts.primary_price_category?.id ?? null, catchUp)
    await firstCards
    loading.value = false
    // Asked for after the first page of items, so that the larger stock answer does not queue before it.
    if (plain && warehouseId.value === null) firstWarehouse()
    await complete
    const full = { ...opts, items: [...catalogue.index.value.items] }
    options.value = full
    return full
  }

  async function start(): Promise<void> {
    loading.value = true
    settling = true
    void shift.load()
    const q = route.query
    const pick = (name: string): string | null => (typeof q[name] === 'string' && q[name] !== '' ? (q[name] as string) : null)
    const holdEdit = pick('hold_edit')
    const editId = Number(pick('edit_id'))
    const draftId = Number(pick('draft_id'))
    const kept = loadKeptSale(owner())
    const restoring = (kept.status === 'ok' && keptFitsAddress(kept.sale, holdEdit, editId, draftId)) || holdEdit !== null
      || (Number.isInteger(editId) && editId > 0) || (Number.isInteger(draftId) && draftId > 0)
    try {
      // Restoring a sale needs every item it names: it waits for the whole catalogue.
      const opts = await loadCatalogue(!restoring)
      if (kept.status === 'damaged') forgetKeptSale()
      // Not forgotten here: it is the sale in progress until the cart empties.
      if (kept.status === 'ok' && keptFitsAddress(kept.sale, holdEdit, editId, draftId)) restoreKept(kept.sale, kept.lines)
      else {
        keptElsewhere = kept.status === 'ok'
        if (holdEdit) await openQueued(holdEdit, opts)
        else if (Number.isInteger(editId) && editId > 0) await openOnline(editId, opts)
        else if (Number.isInteger(draftId) && draftId > 0) await openDraft(draftId, opts)
        else if (warehouseId.value === null) firstWarehouse()
      }
    } catch (error) {
      loadError.value = errorText(error, 'Failed to load POS data')
    } finally {
      loading.value = false
      settling = false
    }
  }

  function openPayment(): void {
    if (cart.cart.value.length === 0 || !canPay.value) return
    if (!shift.allow()) return
    payments.open()
  }

  // An emptied cart is no longer the sale being edited: the next Complete must not overwrite that
  // invoice, draft or queued sale with another sale.
  function leaveEdit(): void {
    if (edit.value?.kind === 'online') removeQuery('edit_id')
    edit.value = null
  }

  function reset(): void {
    clearAll()
    leaveEdit()
  }

  function hold(): void {
    if (cart.cart.value.length === 0) return
    const chosen = customer.chosen.value
    const order = holdOrder({
      cart: cart.cart.value,
      customer: chosen ? { id: chosen.id, name: chosen.name } : null,
      warehouse: warehouse.value,
      discountIsPercent: cart.discount.value.isPercent,
      discountInput: cart.discount.value.input,
      fareAmount: cart.fare.value,
      total: cart.totals.value.grandTotal,
      now: new Date(),
    })
    // A hold the device could not store would be lost on the next reload: the cart stays instead.
    if (!held.add(order)) {
      showToast({ severity: 'error', summary: 'Error', detail: HOLD_FAILED, life: 5000 })
      return
    }
    showToast({ severity: 'success', summary: 'Order Held', detail: `Draft saved with ${totalQty(cart.cart.value)} items`, life: 2000 })
    clearAll()
    leaveEdit()
  }

  async function resume(order: HeldOrder): Promise<void> {
    const known = warehouses.value.some((w) => w.id === order.warehouseId)
    const target = known ? order.warehouseId : (warehouses.value[0]?.id ?? null)
    if (target !== null && target !== warehouseId.value) useWarehouse(target)
    // Held lines keep the item as it was; the current catalogue entry carries today's stock.
    const byId = new Map(catalogue.index.value.items.map((i) => [i.id, i]))
    cart.replace(resumeLines(order).map((l) => ({ ...l, item: byId.get(l.item.id) ?? l.item })))
    cart.setFare(order.fareAmount)
    cart.setDiscount({ isPercent: order.discountIsPercent, input: order.discountInput })
    customer.clear()
    const chosen = customer.customers.value.find((c) => c.id === order.customerId)
    if (chosen) customer.choose(chosen)
    held.remove(order.id)
    held.visible.value = false
    showToast({ severity: 'success', summary: 'Draft Resumed', detail: 'Order loaded into checkout', life: 2000 })
  }

  // Completion dialog print choices.
  async function printThermal(): Promise<void> {
    const done = sale.completed.value
    if (!done) return
    if (desktop && done.slip) await posPrint.printSlip(done.slip)
    else if (done.serverId !== null) await posPrint.printPosInvoice(done.serverId, 'Thermal')
  }

  async function choosePrinter(): Promise<void> {
    const done = sale.completed.value
    if (!done) return
    if (desktop && done.slip) await posPrint.printSlipWithDialog(done.slip)
    else if (done.serverId !== null) await posPrint.printPosInvoiceWithDialog(done.serverId, 'Thermal')
  }

  async function printA4(): Promise<void> {
    const done = sale.completed.value
    if (done?.serverId != null) await posPrint.printPosInvoice(done.serverId, 'A4')
  }

  function newSale(): void {
    sale.completed.value = null
    searchFocus.value += 1
  }

  // Ctrl (Cmd on a Mac) + P/H/R/D/F, and Esc for the page's own dialogs.
  const withMod = (e: KeyboardEvent, key: string): boolean =>
    (e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey && e.key.toLowerCase() === key
  const unregister = [
    registerShortcut({ inTextFields: true, matches: (e) => withMod(e, 'p'), run: openPayment }),
    registerShortcut({ inTextFields: true, matches: (e) => withMod(e, 'h') && cart.cart.value.length > 0, run: hold }),
    registerShortcut({ inTextFields: true, matches: (e) => withMod(e, 'r') && cart.cart.value.length > 0, run: reset }),
    registerShortcut({ inTextFields: true, matches: (e) => withMod(e, 'd'), run: held.show }),
    registerShortcut({ inTextFields: true, matches: (e) => withMod(e, 'f'), run: () => (searchFocus.value += 1) }),
    ...FIELD_KEYS.map(([key, id]) =>
      registerShortcut({ inTextFields: true, matches: (e) => withMod(e, key) && !payments.visible.value, run: () => document.getElementById(id)?.focus() }),
    ),
    registerShortcut({ matches: (e) => e.key === '?' && !e.ctrlKey && !e.metaKey && !e.altKey, run: () => (helpVisible.value = true) }),
    registerShortcut({
      inTextFields: true,
      matches: (e) => e.key === 'Escape' && (payments.visible.value || held.visible.value || helpVisible.value),
      run: () => {
        if (payments.visible.value) payments.visible.value = false
        else if (held.visible.value) held.visible.value = false
        else helpVisible.value = false
      },
    }),
  ]
  onScopeDispose(() => unregister.forEach((off) => off()))

  return {
    desktop,
    options,
    loading,
    loadError,
    warehouses,
    warehouseId,
    warehouse,
    pendingWarehouse,
    edit,
    helpVisible,
    searchFocus,
    shift,
    catalogue,
    cart,
    customer,
    payments,
    held,
    picker,
    sale,
    canDiscount,
    canPay,
    cashLabel,
    otherMethod,
    printing: computed(() => posPrint.printing),
    start,
    selectWarehouse,
    confirmWarehouse,
    openPayment,
    reset,
    hold,
    resume,
    printThermal,
    choosePrinter,
    printA4,
    newSale,
  }
}

export type PosCheckout = ReturnType<typeof usePosCheckout>
