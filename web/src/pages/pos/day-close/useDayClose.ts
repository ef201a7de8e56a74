import { computed, reactive, ref } from 'vue'
import { showToast } from '@shell/toasts'
import { conversionToast, dayCloseDescription, filterDrafts, operatorsOf } from './dayCloseRules'
import type { DraftFilters, PosDraft } from './dayCloseRules'
import { errorText } from '@offline/outbox/outboxTexts'

/** The REST calls of Day Close, given by the POS module client. */
export interface PosDraftsClient {
  list(): Promise<PosDraft[]>
  convert(id: number): Promise<unknown>
  remove(id: number): Promise<unknown>
}

/** The server's uninvoiced drafts from all counters, with filters and conversions. */
export function useDayClose(client: PosDraftsClient) {
  const drafts = ref<PosDraft[]>([])
  const loading = ref(false)
  const converting = ref(false)
  // The last load's failure; the list then says it could not be loaded rather than that it is empty.
  const loadError = ref<string | null>(null)
  const selection = ref<PosDraft[]>([])
  const filters = reactive<DraftFilters>({ party: '', operator: null, from: null, to: null })

  const listed = computed(() => filterDrafts(drafts.value, filters))
  const operators = computed(() => operatorsOf(drafts.value))
  const description = computed(() => dayCloseDescription(drafts.value, loadError.value !== null))

  async function load(): Promise<void> {
    loading.value = true
    try {
      drafts.value = await client.list()
      loadError.value = null
      const ids = new Set(drafts.value.map((d) => d.id))
      selection.value = selection.value.filter((d) => ids.has(d.id))
    } catch (error) {
      loadError.value = errorText(error, 'Could not load drafts')
      showToast({ severity: 'error', summary: 'Could not load drafts', detail: loadError.value, life: 5000 })
    } finally {
      loading.value = false
    }
  }

  /** Every conversion is its own request, all sent at once; the toast counts them once all have settled. */
  async function convertMany(targets: PosDraft[]): Promise<void> {
    if (targets.length === 0 || converting.value) return
    converting.value = true
    try {
      const results = await Promise.allSettled(targets.map((d) => client.convert(d.id)))
      const ok = results.filter((r) => r.status === 'fulfilled').length
      selection.value = []
      await load()
      showToast(conversionToast(ok, targets.length))
    } finally {
      converting.value = false
    }
  }

  async function convertOne(draft: PosDraft): Promise<void> {
    try {
      await client.convert(draft.id)
      showToast({ severity: 'success', summary: 'Invoiced', detail: `${draftLabel(draft)} is now an invoice.`, life: 3000 })
    } catch (error) {
      showToast({ severity: 'error', summary: 'Convert failed', detail: errorText(error, 'Could not create the invoice.'), life: 5000 })
    }
    await load()
  }

  async function removeDraft(draft: PosDraft): Promise<void> {
    try {
      await client.remove(draft.id)
      showToast({ severity: 'success', summary: 'Draft deleted', detail: `${draftLabel(draft)} was deleted.`, life: 3000 })
    } catch (error) {
      showToast({ severity: 'error', summary: 'Could not delete', detail: errorText(error, 'Could not delete the draft.'), life: 5000 })
    }
    await load()
  }

  return {
    drafts,
    listed,
    operators,
    description,
    filters,
    selection,
    loading,
    converting,
    loadError,
    load,
    createInvoices: () => convertMany(drafts.value),
    convertSelected: () => convertMany(selection.value),
    convertOne,
    removeDraft,
  }
}

function draftLabel(draft: PosDraft): string {
  const name = typeof draft.customer_name === 'string' && draft.customer_name.trim() ? draft.customer_name.trim() : 'Walk-in'
  return `Draft #${draft.id} (${name})`
}
