import { computed, ref } from 'vue'
import { useRoute, useRouter } from 'vue-router'
import { normalizeError } from '@shell/apiError'
import { toast } from '@shell/toasts'
import { useReloadOnReconnect } from '@shell/useReloadOnReconnect'
import { callEndpoint, resourceByName } from '@api/moduleClients'
import type { Row } from '@api/resourceClient'
import type { RecordScreen } from '@app/routing/screenTypes'
import { useUnsavedChanges } from '@app/tabs/useUnsavedChanges'

export interface FormField {
  key: string
  label: string
  type: 'text' | 'number' | 'date'
}

const NEW_RECORD_FIELDS: readonly FormField[] = [
  { key: 'date', label: 'Date', type: 'date' },
  { key: 'party_name', label: 'Party', type: 'text' },
  { key: 'reference', label: 'Reference', type: 'text' },
  { key: 'amount', label: 'Amount', type: 'number' },
  { key: 'notes', label: 'Notes', type: 'text' },
]

const READ_ONLY = new Set(['id', 'tenant_id', 'created_at', 'updated_at', 'deleted_at', 'search'])

function labelOf(key: string): string {
  return key
    .split('_')
    .filter(Boolean)
    .map((w) => w.charAt(0).toUpperCase() + w.slice(1))
    .join(' ')
}

/** The editable plain fields of a record. */
export function editableFields(record: Row): FormField[] {
  return Object.entries(record)
    .filter(([k, v]) => !READ_ONLY.has(k) && !k.endsWith('_id') && (typeof v === 'string' || typeof v === 'number'))
    .map(([k, v]) => ({
      key: k,
      label: labelOf(k),
      type: typeof v === 'number' ? 'number' : /(^|_)date$/.test(k) ? 'date' : 'text',
    }))
}

/** Loads, shows and saves one record of a generic record screen. */
export function useRecordForm(screen: () => RecordScreen) {
  const route = useRoute()
  const router = useRouter()
  const record = ref<Row | null>(null)
  const values = ref<Record<string, string | number | null>>({})
  const initial = ref('')
  const loading = ref(false)
  const saving = ref(false)
  const error = ref('')

  const fields = computed<readonly FormField[]>(() =>
    screen().mode === 'create' ? NEW_RECORD_FIELDS : record.value ? editableFields(record.value) : [],
  )
  const dirty = computed(() => screen().mode !== 'show' && JSON.stringify(values.value) !== initial.value)
  useUnsavedChanges(dirty)
  const reconnect = useReloadOnReconnect(() => load())

  function reset(from: Row | null): void {
    const next: Record<string, string | number | null> = {}
    for (const f of fields.value) {
      const v = from?.[f.key]
      next[f.key] = typeof v === 'string' || typeof v === 'number' ? v : null
    }
    values.value = next
    initial.value = JSON.stringify(next)
  }

  async function load(): Promise<void> {
    const s = screen()
    if (s.mode === 'create') {
      reset(null)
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

  async function save(): Promise<void> {
    const s = screen()
    if (!('resource' in s.source) || s.mode === 'show' || saving.value) return
    saving.value = true
    try {
      const body = Object.fromEntries(Object.entries(values.value).filter(([, v]) => v !== null && v !== ''))
      const client = resourceByName(s.source.resource)
      const saved = s.mode === 'create' ? await client.create(body, crypto.randomUUID()) : await client.update(String(route.params.id), body)
      record.value = saved
      reset(s.mode === 'create' ? null : saved)
      initial.value = JSON.stringify(values.value)
      toast('success', 'Saved', 'Your changes were saved.', 3000)
      if (s.mode === 'create' && s.listRoute) await router.push({ name: s.listRoute })
    } catch (e) {
      toast('error', 'Not Saved', normalizeError(e).message, 5000)
    } finally {
      saving.value = false
    }
  }

  return { record, values, fields, dirty, loading, saving, error, load, save }
}
