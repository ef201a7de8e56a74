import { computed, onMounted, ref } from 'vue'
import { normalizeError } from '@shell/apiError'
import { printingApi } from '@api/moduleClients'
import { readBulkPrintJob } from '@pages/common/bulkPrint'

/** The preview page: renders the stored job through the service. */
export function useBulkPrintPreview() {
  const job = readBulkPrintJob()
  const html = ref('')
  const error = ref('')
  const loading = ref(false)
  const count = computed(() => job?.refs.length ?? 0)

  onMounted(async () => {
    if (!job || job.refs.length === 0) {
      error.value = 'Nothing to print. Choose documents on the Bulk Print page first.'
      return
    }
    loading.value = true
    try {
      const answer = await printingApi.call<Record<string, unknown>>('POST print/bulk/render', { data: { refs: job.refs } })
      html.value = typeof answer?.html === 'string' ? answer.html : ''
      if (!html.value) error.value = 'The documents could not be rendered for printing.'
    } catch (e) {
      error.value = normalizeError(e).message
    } finally {
      loading.value = false
    }
  })

  return { job, html, error, loading, count }
}
