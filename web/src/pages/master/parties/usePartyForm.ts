import { computed, ref, watch } from 'vue'
import type { Row } from '@api/resourceClient'
import { normalizeError } from '@shell/apiError'
import { showToast } from '@shell/toasts'
import { serverFieldErrors } from '@pages/inventory/items/itemForm'
import { newParty, partyBody, partyFromRecord, usualSide, validateParty, withGstin } from './partyForm'
import type { PartyStart, PartyType } from './partyForm'
import type { PartyClient } from './partyClient'

/** One party being created or edited: the form, its field errors, load and save. */
export function usePartyForm(client: PartyClient) {
  const form = ref(newParty())
  const errors = ref<Record<string, string>>({})
  const partyId = ref<number | null>(null)
  const loading = ref(false)
  const saving = ref(false)
  const dirty = ref(false)
  const isNew = computed(() => partyId.value === null)
  let settling = false

  watch(
    form,
    () => {
      if (!settling) dirty.value = true
    },
    { deep: true, flush: 'sync' },
  )

  function reset(next: ReturnType<typeof newParty>): void {
    settling = true
    form.value = next
    settling = false
    errors.value = {}
    dirty.value = false
  }

  /** Answers false when an existing party could not be loaded. */
  async function open(id: number | null, start: PartyStart = {}): Promise<boolean> {
    partyId.value = id
    if (id === null) {
      reset(newParty(start))
      return true
    }
    loading.value = true
    try {
      reset(partyFromRecord(await client.load(id)))
      return true
    } catch (error) {
      showToast({ severity: 'error', summary: 'Load Failed', detail: normalizeError(error).message || 'Party not found', life: 5000 })
      return false
    } finally {
      loading.value = false
    }
  }

  function setGstin(typed: string): void {
    form.value = withGstin(form.value, typed)
  }

  /** A new party's opening side follows its type until the user picks one. */
  function setType(type: PartyType): void {
    const followsType = form.value.opening_balance_type === usualSide(form.value.party_type)
    form.value = { ...form.value, party_type: type, ...(followsType ? { opening_balance_type: usualSide(type) } : {}) }
  }

  async function save(): Promise<Row | null> {
    const found = validateParty(form.value)
    errors.value = found
    if (Object.keys(found).length > 0) {
      showToast({ severity: 'error', summary: 'Validation', detail: 'Please fix the highlighted errors', life: 3000 })
      return null
    }
    saving.value = true
    try {
      const body = partyBody(form.value)
      const id = partyId.value
      const saved = id !== null ? await client.update(id, body) : await client.create(body)
      showToast({ severity: 'success', summary: 'Saved', detail: id !== null ? 'Party updated successfully' : 'Party created successfully', life: 3000 })
      dirty.value = false
      return saved
    } catch (error) {
      const e = normalizeError(error)
      const fields = serverFieldErrors(e.errors)
      if (Object.keys(fields).length > 0) errors.value = fields
      showToast({ severity: 'error', summary: 'Save Failed', detail: e.message || 'Failed to save party', life: 5000 })
      return null
    } finally {
      saving.value = false
    }
  }

  return { form, errors, partyId, loading, saving, dirty, isNew, open, save, setGstin, setType }
}

export type PartyFormApi = ReturnType<typeof usePartyForm>
