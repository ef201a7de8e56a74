import { onMounted, ref } from 'vue'
import { useRoute } from 'vue-router'
import { normalizeError } from '@shell/apiError'
import { useSessionStore } from '@shell/session'
import { requestGetPath } from '@api/moduleClients'
import type { GetPath } from '@api/moduleClients'
import { payload } from '@api/resourceClient'
import type { Row } from '@api/resourceClient'
import { screens } from '@app/routing/screens'
import { businessRoutes } from '@app/routing/routeTable'
import type { Column } from '@app/routing/screenTypes'
import { businessNameOf } from '@app/frame/useFrame'
import { derivedColumns } from './display'
import { reportPrintHtml } from './reportPrintHtml'
import { fetchRows } from './useListData'

/** A report key may only name a report below "reports/": no other path can be reached through the query. */
export function reportPrintPath(report: string): string | null {
  if (!/^[a-z0-9][a-z0-9/-]*$/i.test(report) || report.split('/').some((s) => s === '' || s === '..')) return null
  return `reports/${report}/print`
}

export interface ReportPrintSource {
  title: string
  path: GetPath
  columns?: readonly Column[]
}

/**
 * The report screen behind a report key: where its rows come from, its columns and its title. Of the
 * variants on one path, the one whose fixed parameters the filters carry (the most of them) is meant.
 */
export function reportPrintSource(report: string, filters: Readonly<Record<string, string>> = {}): ReportPrintSource | null {
  for (const [name, screen] of Object.entries(screens)) {
    if (screen.kind !== 'report') continue
    const params = (v: (typeof screen.variants)[number]) => Object.entries(v.params ?? {})
    const variant = screen.variants
      .filter((v) => (v.exportBase ?? v.path) === `reports/${report}` && params(v).every(([k, value]) => filters[k] === value))
      .sort((a, b) => params(b).length - params(a).length)[0]
    if (!variant) continue
    const title = businessRoutes.find((r) => r.name === name)?.title ?? 'Report'
    return { title: variant.label ? `${title} — ${variant.label}` : title, path: variant.path, columns: variant.columns ?? screen.columns }
  }
  return null
}

const PRINT_PAGE_SIZE = 500
const PRINT_MAX_PAGES = 4

async function printRows(path: GetPath, filters: Record<string, string>): Promise<{ rows: Row[]; total: number }> {
  const rows: Row[] = []
  let total = 0
  for (let page = 1; page <= PRINT_MAX_PAGES; page += 1) {
    const answer = (await fetchRows({ path }, { ...filters, page, per_page: PRINT_PAGE_SIZE }, {})).page
    rows.push(...answer.data)
    total = answer.total
    if (page >= answer.last_page || answer.data.length === 0) break
  }
  return { rows, total: Math.max(total, rows.length) }
}

export function useReportPrint() {
  const route = useRoute()
  const session = useSessionStore()
  const html = ref('')
  const error = ref('')
  const loading = ref(false)

  async function fromServer(path: string, filters: Record<string, string>): Promise<string> {
    const response = await requestGetPath(path, { params: filters })
    const answer = payload<Record<string, unknown> | string>(response.data)
    return typeof answer === 'string' ? answer : typeof answer?.html === 'string' ? answer.html : ''
  }

  onMounted(async () => {
    const { report: key, ...query } = route.query
    const report = typeof key === 'string' ? key : ''
    const path = reportPrintPath(report)
    if (!path) {
      error.value = 'No report to print.'
      return
    }
    const filters = Object.fromEntries(Object.entries(query).filter((e): e is [string, string] => typeof e[1] === 'string'))
    loading.value = true
    try {
      // A report the app shows is printed as it shows it; any other falls back to the service's print page.
      const source = reportPrintSource(report, filters)
      if (source) {
        const { rows, total } = await printRows(source.path, filters)
        html.value = reportPrintHtml({
          title: source.title,
          business: businessNameOf(session.user),
          columns: source.columns ?? derivedColumns(rows),
          rows,
          dateFrom: filters.date_from,
          dateTo: filters.date_to,
          ...(total > rows.length ? { truncatedFrom: total } : {}),
        })
      } else {
        html.value = await fromServer(path, filters)
      }
      if (!html.value) error.value = 'The report could not be prepared for printing.'
    } catch (e) {
      error.value = normalizeError(e).message
    } finally {
      loading.value = false
    }
  })

  return { html, error, loading }
}
