import { computed, ref } from 'vue'
import { normalizeError } from '@shell/apiError'
import { toast } from '@shell/toasts'
import { useReloadOnReconnect } from '@shell/useReloadOnReconnect'
import { callEndpoint } from '@api/moduleClients'
import { asPaginator } from '@api/resourceClient'
import type { Row } from '@api/resourceClient'
import { useBusinessSettingsStore } from '@app/frame/businessSettings'
import type { SettingsSection } from '@app/routing/screenTypes'
import { useUnsavedChanges } from '@app/tabs/useUnsavedChanges'
import { PAPER_SIZES, settingsBody, settingsFields, stateLabel } from './settingsFields'
import type { SettingChoices, SettingValue, StateChoice } from './settingsFields'
import { useFormOptions } from './useFormOptions'

type Value = SettingValue

interface Option {
  value: string | number
  label: string
}

async function loadStates(): Promise<StateChoice[]> {
  const answer = await callEndpoint<unknown>('GET reference/indian-states')
  const rows = Array.isArray(answer) ? (answer as Row[]) : []
  return rows.filter((r) => typeof r.code === 'string' && typeof r.name === 'string').map((r) => ({ code: r.code as string, name: r.name as string }))
}

/** One settings section: a document edited field by field, or a list shown as rows. */
export function useSettingsSection(section: () => SettingsSection) {
  const document = ref<Row | null>(null)
  const rows = ref<Row[] | null>(null)
  const values = ref<Record<string, Value>>({})
  const initial = ref('')
  const loading = ref(false)
  const saving = ref(false)
  const error = ref('')

  const fields = computed(() => (document.value ? settingsFields(document.value) : []))
  const states = ref<StateChoice[]>([])
  const paymentMethods = useFormOptions(() => (fields.value.some((f) => f.choices === 'payment_methods') ? ['payment_methods'] : []))
  const choices = computed<Record<SettingChoices, Option[]>>(() => ({
    states: states.value.map((s) => ({ value: s.code, label: stateLabel(s) })),
    payment_methods: paymentMethods.lists.value.payment_methods ?? [],
    paper_sizes: [...PAPER_SIZES],
  }))
  const dirty = computed(() => JSON.stringify(values.value) !== initial.value)
  useUnsavedChanges(dirty)
  const businessSettings = useBusinessSettingsStore()
  const reconnect = useReloadOnReconnect(() => load())

  function reset(from: Row): void {
    const next: Record<string, Value> = {}
    for (const f of settingsFields(from)) next[f.key] = (from[f.key] ?? null) as Value
    values.value = next
    initial.value = JSON.stringify(next)
  }

  async function load(): Promise<void> {
    loading.value = true
    error.value = ''
    document.value = null
    rows.value = null
    values.value = {}
    initial.value = '{}'
    try {
      const answer = await callEndpoint<unknown>(section().read)
      const isList = Array.isArray(answer) || (typeof answer === 'object' && answer !== null && Array.isArray((answer as Row).data))
      if (isList) rows.value = asPaginator<Row>(answer).data
      else {
        document.value = (typeof answer === 'object' && answer !== null ? answer : {}) as Row
        reset(document.value)
        await loadChoices()
      }
      reconnect.loaded()
    } catch (e) {
      error.value = normalizeError(e).message
      reconnect.failed(e)
    } finally {
      loading.value = false
    }
  }

  // A list that fails to load leaves its select empty; the rest of the section still works.
  async function loadChoices(): Promise<void> {
    const wanted = new Set(fields.value.map((f) => f.choices))
    await Promise.all([
      wanted.has('states') && !states.value.length ? loadStates().then((list) => (states.value = list), () => undefined) : undefined,
      paymentMethods.load(),
    ])
  }

  async function save(): Promise<void> {
    const s = section()
    if (!s.write || saving.value) return
    saving.value = true
    try {
      const saved = await callEndpoint<Row>(s.write, { data: settingsBody(values.value, states.value) })
      document.value = typeof saved === 'object' && saved !== null ? saved : document.value
      if (document.value) reset(document.value)
      toast('success', 'Saved', 'Settings saved.', 3000)
      if (s.key === 'company' || s.key === 'tax') await businessSettings.companySettingsSaved()
    } catch (e) {
      toast('error', 'Not Saved', normalizeError(e).message, 5000)
    } finally {
      saving.value = false
    }
  }

  return { document, rows, values, fields, choices, dirty, loading, saving, error, load, save }
}
