import { ref } from 'vue'
import type { ComputedRef, Ref } from 'vue'
import { isDesktopHost } from '@shell/bridge'
import { useConnectionStore } from '@shell/connection'
import { isRecord } from '@shell/isRecord'
import { showToast } from '@shell/toasts'
import { errorText } from '@offline/outbox/outboxTexts'
import { randomUuid } from '@offline/outbox/outboxRules'
import { idempotencyKeeper } from '@pages/common/documents/idempotencyKey'
import { usePosOutbox } from '@offline/outbox/posOutbox'
import type { ReceiptSlip } from '@print/receiptSlip'
import type { PosClient } from '../posClient'
import { VALIDATION_NOTICE, buildSaleBody, buildSlip, saleBodyValid } from '../posBody'
import type { EditState, NamedOption, PosCustomer } from '../posTypes'
import type { PosCart } from './usePosCart'
import type { PosCustomerBox } from './usePosCustomer'
import type { PosPayments } from './usePosPayments'

export type { EditState } from '../posTypes'

export interface Completed {
  reference: string
  /** The server's record id, for the server's print pages; none for a captured sale. */
  serverId: number | null
  slip: ReceiptSlip | null
  /** Shown again in the completion dialog: the cashier hands it over after the sale. */
  changeDue: number
}

export interface SaleDeps {
  client: Pick<PosClient, 'create' | 'update' | 'saveDraft'>
  cart: PosCart
  payments: PosPayments
  customer: PosCustomerBox
  warehouseId: Ref<number | null>
  edit: Ref<EditState>
  canDiscount: ComputedRef<boolean>
  cashMethod: ComputedRef<NamedOption | null>
  otherMethod: ComputedRef<NamedOption | null>
  cashLabel: ComputedRef<string>
  companyName: ComputedRef<string>
  allowed: () => boolean
  /** Everything cleared after a completed sale. */
  clearAll: () => void
  endOnlineEdit: () => void
  openDayClose: () => void
}

const CAPTURE_TOASTS = {
  later: { severity: 'warn', summary: 'Saved — invoice later', detail: 'Captured as an uninvoiced sale. Create invoices at Day Close.', life: 4000 },
  offline: {
    severity: 'warn',
    summary: 'Saved (offline)',
    detail: 'Captured offline — syncs when back online. Uninvoiced sales are lost if the device fails before syncing.',
    life: 4000,
  },
} as const

/** Completing a sale: server draft, queued-sale correction, outbox capture or the online save. */
export function usePosSale(d: SaleDeps) {
  const outbox = usePosOutbox()
  const connection = useConnectionStore()
  const saving = ref(false)
  const completed = ref<Completed | null>(null)
  // One key per sale, kept for its retries while the server's answer is unknown.
  const saleKey = idempotencyKeeper(randomUuid)

  function slip(reference: string, offline: boolean, chosen: PosCustomer | null): ReceiptSlip {
    return buildSlip({
      companyName: d.companyName.value,
      reference,
      now: new Date(),
      cart: d.cart.cart.value,
      totals: d.cart.totals.value,
      payments: d.payments.state.value,
      customer: d.customer.state.value,
      chosen,
      cashLabel: d.cashLabel.value,
      otherLabel: d.otherMethod.value?.name ?? '',
      offline,
    })
  }

  function finish(done: Omit<Completed, 'changeDue'>): void {
    const changeDue = d.payments.summary.value.changeDue
    d.payments.visible.value = false
    d.clearAll()
    completed.value = { ...done, changeDue }
  }

  function body(): Record<string, unknown> | null {
    const edit = d.edit.value
    const built = buildSaleBody({
      cart: d.cart.cart.value,
      totals: d.cart.totals.value,
      payments: d.payments.state.value,
      customer: d.customer.state.value,
      warehouseId: d.warehouseId.value ?? 0,
      discount: d.cart.discount.value,
      fare: d.cart.fare.value,
      canDiscount: d.canDiscount.value,
      draft: isDesktopHost() && outbox.paused && edit?.kind !== 'online',
      cashMethod: d.cashMethod.value,
      otherMethodId: d.otherMethod.value?.id ?? null,
      editDate: edit?.kind === 'online' ? edit.date : null,
      now: new Date(),
    })
    if (!saleBodyValid(built)) {
      showToast(VALIDATION_NOTICE)
      return null
    }
    return built
  }

  async function saveDraft(id: number, invoice: Record<string, unknown>): Promise<void> {
    try {
      await d.client.saveDraft(id, invoice)
      showToast({ severity: 'success', summary: 'Draft saved', detail: 'The uninvoiced sale was saved.', life: 2500 })
      d.payments.visible.value = false
      d.clearAll()
      d.openDayClose()
    } catch (error) {
      showToast({ severity: 'error', summary: 'Error', detail: errorText(error, 'Could not save the draft'), life: 5000 })
    }
  }

  async function correctQueued(localId: string, reference: string, invoice: Record<string, unknown>): Promise<void> {
    const receipt = slip(reference, true, d.customer.chosen.value)
    try {
      await outbox.updateSale(localId, { invoice, slip: { ...receipt, reference } })
      finish({ reference, serverId: null, slip: receipt })
    } catch (error) {
      showToast({ severity: 'error', summary: 'Error', detail: errorText(error, 'Could not update the uninvoiced sale'), life: 5000 })
    }
  }

  async function capture(invoice: Record<string, unknown>): Promise<void> {
    const later = outbox.paused
    let receipt: ReceiptSlip | null = null
    try {
      // An online attempt of this very sale that got no answer may be on the server: the queued
      // upload carries its key so the server books the sale once.
      const kept = saleKey.peek() === null ? undefined : saleKey.current(JSON.stringify(invoice))
      const { reference } = await outbox.enqueue((ref) => {
        receipt = slip(ref, true, d.customer.chosen.value)
        return { invoice, slip: { ...receipt, reference: ref } }
      }, kept)
      saleKey.succeeded()
      finish({ reference, serverId: null, slip: receipt })
      showToast(later ? CAPTURE_TOASTS.later : CAPTURE_TOASTS.offline)
    } catch (error) {
      showToast({ severity: 'error', summary: 'Error', detail: errorText(error, 'Could not save the sale locally'), life: 5000 })
    }
  }

  async function saveOnline(invoice: Record<string, unknown>): Promise<void> {
    const edit = d.edit.value
    const key = saleKey.current(JSON.stringify(invoice))
    try {
      const answer = edit?.kind === 'online' ? await d.client.update(edit.id, invoice, key) : await d.client.create(invoice, key)
      saleKey.succeeded()
      const data = isRecord(answer) ? answer : {}
      const reference = data.invoice_id === null || data.invoice_id === undefined ? '' : String(data.invoice_id)
      const serverId = typeof data.id === 'number' ? data.id : null
      const receipt = slip(reference, false, d.customer.chosen.value)
      if (edit?.kind === 'online') d.endOnlineEdit()
      finish({ reference, serverId, slip: receipt })
    } catch (error) {
      saleKey.failed(edit?.kind === 'online' ? 'update' : 'create', isRecord(error) && typeof error.status === 'number' ? error.status : undefined)
      showToast({ severity: 'error', summary: 'Error', detail: errorText(error, 'Failed to create invoice'), life: 5000 })
    }
  }

  async function complete(): Promise<void> {
    if (saving.value) return
    if (!d.allowed()) return
    if (d.warehouseId.value === null) {
      showToast({ severity: 'error', summary: 'Error', detail: 'Please select a warehouse', life: 3000 })
      return
    }
    if (d.cart.cart.value.length === 0) {
      showToast({ severity: 'error', summary: 'Error', detail: 'Cart is empty', life: 3000 })
      return
    }
    const invoice = body()
    if (invoice === null) return
    saving.value = true
    try {
      const edit = d.edit.value
      if (edit?.kind === 'draft') await saveDraft(edit.id, invoice)
      else if (edit?.kind === 'queued') await correctQueued(edit.localId, edit.reference, invoice)
      else if (isDesktopHost() && edit?.kind !== 'online' && (outbox.paused || connection.status !== 'up')) await capture(invoice)
      else await saveOnline(invoice)
    } finally {
      saving.value = false
    }
  }

  return {
    saving,
    completed,
    complete,
    /** The key of a save whose answer is unknown, with the body it was sent for. */
    heldKey: () => saleKey.held(),
    /** A key kept through a reload: the unchanged sale is sent under it again. */
    adoptKey: (key: string, body: string) => saleKey.adopt(key, body),
  }
}
