import { onMounted, ref } from 'vue'
import { useRoute } from 'vue-router'
import { normalizeError } from '@shell/apiError'
import { requestGetPath } from '@api/moduleClients'
import { payload } from '@api/resourceClient'

/** A report key may only name a report below "reports/": no other path can be reached through the query. */
export function reportPrintPath(report: string): string | null {
  if (!/^[a-z0-9][a-z0-9/-]*$/i.test(report) || report.split('/').some((s) => s === '' || s === '..')) return null
  return `reports/${report}/print`
}

export function useReportPrint() {
  const route = useRoute()
  const html = ref('')
  const error = ref('')
  const loading = ref(false)

  onMounted(async () => {
    const { report, ...filters } = route.query
    const path = reportPrintPath(typeof report === 'string' ? report : '')
    if (!path) {
      error.value = 'No report to print.'
      return
    }
    loading.value = true
    try {
      const response = await requestGetPath(path, { params: filters })
      const answer = payload<Record<string, unknown> | string>(response.data)
      html.value = typeof answer === 'string' ? answer : typeof answer?.html === 'string' ? answer.html : ''
      if (!html.value) error.value = 'The report could not be prepared for printing.'
    } catch (e) {
      error.value = normalizeError(e).message
    } finally {
      loading.value = false
    }
  })

  return { html, error, loading }
}
