import { computed, ref, watch } from 'vue'
import type { Row } from '@api/resourceClient'
import { normalizeError } from '@shell/apiError'
import { localIsoDate } from '@shell/format'
import { showToast } from '@shell/toasts'
import { randomUuid } from '@offline/outbox/outboxRules'
import { idempotencyKeeper, saveFailureMessage } from '@pages/common/documents/idempotencyKey'
import { serverFieldErrors } from '@pages/inventory/items/itemForm'
import { usePartyDrawer } from '@pages/master/parties/usePartyDrawer'
import { allocateOldestFirst, checkAllocation, toPaise } from './allocation'
import type { OpenDocument } from './allocation'
import { newPayment, openDocumentsOf, paymentBody, paymentFromRecord, sharesOfRecord, validatePaymentHeader } from './paymentForm'
import type { PaymentKind } from './paymentForm'
import type { PaymentClient } from './paymentClient'

interface PartyChoice {
  id: number
  name: string
}

/** One receipt or payment: the party, the money, and its shares over the party's open documents. */
export function usePaymentForm(kind: PaymentKind, client: PaymentClient) {
  const form = ref(newPayment(localIsoDate()))
  const recordId = ref<number | null>(null)
  const number = ref<string | null>(null)
  const parties = ref<PartyChoice[]>([])
  const documents = ref<OpenDocument[]>([])
  /** Paise by document id. */
  const shares = ref<Record<number, number>>({})
  /** The user changed a share: the amount no longer re-spreads them. */
  const edited = ref(false)
  const errors = ref<Record<string, string>>({})
  const loading = ref(false)
  const loadingDocuments = ref(false)
  const saving = ref(false)
  const dirty = ref(false)
  const key = idempotencyKeeper(randomUuid)
  let settling = false

  const amountPaise = computed(() => toPaise(form.value.amount))
  const allocation = computed(() => checkAllocation(amountPaise.value, documents.value, shares.value))

  watch([form, shares], () => {
    if (!settling) dirty.value = true
  }, { deep: true, flush: 'sync' })

  function allocateOldest(): void {
    shares.value = allocateOldestFirst(amountPaise.value, documents.value)
    edited.value = false
  }

  watch(amountPaise, () => {
    if (!edited.value) allocateOldest()
  })

  function setShare(id: number, rupees: number | null): void {
    shares.value = { ...shares.value, [id]: toPaise(rupees) }
    edited.value = true
  }

  async function loadDocuments(partyId: number): Promise<void> {
    loadingDocuments.value = true
    try {
      const open = openDocumentsOf(await client.outstanding(kind, partyId, recordId.value))
      if (form.value.party_id !== partyId) return
      documents.value = open
      if (!edited.value) allocateOldest()
    } catch (error) {
      documents.value = []
      showToast({ severity: 'error', summary: 'Load Failed', detail: normalizeError(error).message || `Could not load the open ${kind.documentLabel.toLowerCase()}s`, life: 5000 })
    } finally {
      loadingDocuments.value = false
    }
  }

  async function chooseParty(id: number | null): Promise<void> {
    form.value.party_id = id
    documents.value = []
    shares.value = {}
    edited.value = false
    if (id !== null) await loadDocuments(id)
  }

  /** A typed name that matches no party opens the party form with it. */
  async function createParty(name: string): Promise<void> {
    const saved = await usePartyDrawer().open({ name, type: kind.partyType })
    const flag = kind.partyType === 'customer' ? 'is_customer' : 'is_vendor'
    if (!saved || saved[flag] !== true || typeof saved.id !== 'number') return
    parties.value = [...parties.value, { id: saved.id, name: String(saved.name ?? name) }]
    await chooseParty(saved.id)
  }

  async function loadParties(): Promise<void> {
    const options = await client.options(kind)
    const list = options[kind.optionsList]
    parties.value = Array.isArray(list)
      ? (list as Row[]).filter((p) => typeof p.id === 'number').map((p) => ({ id: p.id as number, name: String(p.name ?? '') }))
      : []
  }

  /** Answers false when an existing record could not be loaded. */
  async function open(id: number | null): Promise<boolean> {
    loading.value = true
    settling = true
    recordId.value = id
    try {
      const [record] = await Promise.all([id !== null ? client.load(kind, id) : Promise.resolve(null), loadParties()])
      if (record) {
        form.value = paymentFromRecord(kind, record)
        number.value = String(record[kind.numberField] ?? '')
        shares.value = sharesOfRecord(record)
        edited.value = true
        if (form.value.party_id !== null) await loadDocuments(form.value.party_id)
      }
      return true
    } catch (error) {
      showToast({ severity: 'error', summary: 'Load Failed', detail: normalizeError(error).message || `${kind.noun} not found`, life: 5000 })
      return false
    } finally {
      settling = false
      dirty.value = false
      loading.value = false
    }
  }

  /** The saved record, or null when nothing was saved. */
  async function save(): Promise<Row | null> {
    const found = { ...validatePaymentHeader(kind, form.value), ...allocation.value.errors }
    errors.value = found
    if (Object.keys(found).length > 0) {
      showToast({ severity: 'error', summary: 'Validation', detail: 'Please fix the highlighted errors', life: 3000 })
      return null
    }
    const body = paymentBody(kind, form.value, shares.value)
    saving.value = true
    try {
      const id = recordId.value
      const saved = id !== null ? await client.update(kind, id, body) : await client.create(kind, body, key.current(JSON.stringify(body)))
      key.succeeded()
      dirty.value = false
      showToast({ severity: 'success', summary: 'Saved', detail: `${kind.noun} ${String(saved[kind.numberField] ?? '')} saved`, life: 3000 })
      return saved
    } catch (error) {
      const e = normalizeError(error)
      key.failed(recordId.value !== null ? 'update' : 'create', e.status)
      errors.value = sharedErrors(serverFieldErrors(e.errors), body)
      showToast({ severity: 'error', summary: 'Save Failed', detail: saveFailureMessage(error, `Failed to save ${kind.noun.toLowerCase()}`), life: 5000 })
      return null
    } finally {
      saving.value = false
    }
  }

  /** The service names a share by its place in the body; the form shows it beside its document. */
  function sharedErrors(fields: Record<string, string>, body: Record<string, unknown>): Record<string, string> {
    const sent = body.allocations as Array<{ invoice_id: number }>
    const out: Record<string, string> = {}
    for (const [field, text] of Object.entries(fields)) {
      const m = /^allocations\.(\d+)\./.exec(field)
      const doc = m ? sent[Number(m[1])] : undefined
      out[doc ? String(doc.invoice_id) : field === 'allocations' ? 'total' : field] = text
    }
    return out
  }

  return {
    kind, form, recordId, number, parties, documents, shares, edited, errors, loading, loadingDocuments, saving, dirty, allocation,
    open, save, chooseParty, createParty, setShare, allocateOldest,
  }
}

export type PaymentFormApi = ReturnType<typeof usePaymentForm>
