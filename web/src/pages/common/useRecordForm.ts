import { computed, ref } from 'vue'
import { useRoute, useRouter } from 'vue-router'
import { normalizeError } from '@shell/apiError'
import { toast } from '@shell/toasts'
import { appToday } from '@shell/format'
import { useReloadOnReconnect } from '@shell/useReloadOnReconnect'
import { callEndpoint, resourceByName } from '@api/moduleClients'
import type { Row } from '@api/resourceClient'
import { createFields, editableFields, missingFields, requestBody } from './recordFields'
import type { FormField, FormValues, OptionList } from './recordFields'
import { useFormOptions } from './useFormOptions'
import type { RecordScreen } from '@app/routing/screenTypes'
import { useUnsavedChanges } from '@app/tabs/useUnsavedChanges'
import { useTabHandOver } from '@app/tabs/useTabHandOver'

/** Loads, shows and saves one record of a generic record screen. */
export function useRecordForm(screen: () => RecordScreen) {
  const route = useRoute()
  const router = useRouter()
  const record = ref<Row | null>(null)
  const values = ref<FormValues>({})
  const initial = ref('')
  const loading = ref(false)
  const saving = ref(false)
  const error = ref('')
  // Field name → what is wrong with it (empty required fields, the service's 422 answer).
  const fieldErrors = ref<Record<string, string>>({})

  const resource = (): string => {
    const source = screen().source
    return 'resource' in source ? source.resource : ''
  }
  const fields = computed<readonly FormField[]>(() =>
    screen().mode === 'create' ? createFields(resource()) : record.value ? editableFields(record.value) : [],
  )
  const options = useFormOptions(() => fields.value.flatMap((f) => (f.options ? [f.options] : [])) as OptionList[])
  const dirty = computed(() => screen().mode !== 'show' && JSON.stringify(values.value) !== initial.value)
  useUnsavedChanges(dirty)
  const reconnect = useReloadOnReconnect(() => load())
  const handOver = useTabHandOver()

  function reset(from: Row | null): void {
    const next: FormValues = {}
    for (const f of fields.value) {
      const v = from?.[f.key]
      next[f.key] = typeof v === 'string' || typeof v === 'number' ? v : null
    }
    // A new document is dated today unless the user says otherwise.
    if (!from) for (const f of fields.value) if (f.type === 'date' && f.required) next[f.key] = appToday()
    values.value = next
    initial.value = JSON.stringify(next)
    fieldErrors.value = {}
  }

  async function load(): Promise<void> {
    const s = screen()
    if (s.mode === 'create') {
      reset(null)
      void options.load()
      return
    }
    loading.value = true
    error.value = ''
    try {
      const id = String(route.params.id ?? '')
      record.value =
        'resource' in s.source
          ? await resourceByName(s.source.resource).get(id)
          : await callEndpoint<Row>(s.source.endpoint, { ids: [id] })
      reset(record.value)
      reconnect.loaded()
    } catch (e) {
      error.value = normalizeError(e).message
      reconnect.failed(e)
    } finally {
      loading.value = false
    }
  }

  // A saved new record opens in its own editor in the same tab; without one, the list takes the tab.
  async function leaveNewRecord(saved: Row): Promise<void> {
    const editRoute = typeof route.name === 'string' ? route.name.replace(/-create$/, '-edit') : ''
    if (saved.id !== undefined && editRoute !== route.name && router.hasRoute(editRoute)) {
      await handOver({ name: editRoute, params: { id: String(saved.id) } })
    } else if (screen().listRoute) {
      await handOver({ name: screen().listRoute as string })
    }
  }

  async function save(): Promise<void> {
    const s = screen()
    if (!('resource' in s.source) || s.mode === 'show' || saving.value) return
    fieldErrors.value = missingFields(fields.value, values.value)
    if (Object.keys(fieldErrors.value).length) {
      toast('error', 'Not Saved', Object.values(fieldErrors.value)[0], 5000)
      return
    }
    saving.value = true
    try {
      const body = requestBody(s.mode, record.value, values.value)
      const client = resourceByName(s.source.resource)
      const saved = s.mode === 'create' ? await client.create(body, crypto.randomUUID()) : await client.update(String(route.params.id), body)
      record.value = saved
      reset(s.mode === 'create' ? null : saved)
      initial.value = JSON.stringify(values.value)
      toast('success', 'Saved', 'Your changes were saved.', 3000)
      if (s.mode === 'create') await leaveNewRecord(saved)
    } catch (e) {
      const failure = normalizeError(e)
      fieldErrors.value = Object.fromEntries(Object.entries(failure.errors ?? {}).map(([k, texts]) => [k, texts[0] ?? '']))
      toast('error', 'Not Saved', failure.message, 5000)
    } finally {
      saving.value = false
    }
  }

  return { record, values, fields, fieldErrors, options: options.lists, dirty, loading, saving, error, load, save }
}
