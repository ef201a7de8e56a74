import { onUnmounted, ref, watch } from 'vue'
import { useRoute } from 'vue-router'
import { normalizeError } from '@shell/apiError'
import { useReloadOnReconnect } from '@shell/useReloadOnReconnect'
import { callEndpoint, getPath, resourceByName } from '@api/moduleClients'
import type { GetPath } from '@api/moduleClients'
import { asPaginator } from '@api/resourceClient'
import type { Paginator, QueryParams, Row } from '@api/resourceClient'
import type { Source } from '@app/routing/screenTypes'

export const PAGE_SIZES = [15, 25, 50, 100] as const

const PAGINATOR_KEYS = new Set(['data', 'total', 'per_page', 'current_page', 'last_page', 'from', 'to'])

/** What a report answers beside its rows (totals, opening and closing balances…). */
export function answerMeta(answer: unknown): Row {
  if (typeof answer !== 'object' || answer === null || Array.isArray(answer)) return {}
  return Object.fromEntries(Object.entries(answer).filter(([k]) => !PAGINATOR_KEYS.has(k)))
}

export interface RowsAnswer {
  page: Paginator<Row>
  meta: Row
}

/** Rows of one source or plain GET path, for the generic list and report screens. */
export async function fetchRows(source: Source | { path: GetPath }, params: QueryParams, routeParams: Record<string, unknown>, signal?: AbortSignal): Promise<RowsAnswer> {
  if ('resource' in source) return { page: await resourceByName(source.resource).list(params, signal), meta: {} }
  const answer =
    'path' in source
      ? await getPath<unknown>(source.path, { params, signal })
      : await callEndpoint<unknown>(source.endpoint, { ids: (source.ids ?? []).map((name) => String(routeParams[name] ?? '')), params, signal })
  return { page: asPaginator<Row>(answer), meta: answerMeta(answer) }
}

export interface ListSort {
  by: string
  order: 'asc' | 'desc'
}

export interface ListFilters {
  search: string
  dateFrom: string
  dateTo: string
}

/** Server-paged rows with search and date filters; a newer request cancels the one in flight. */
export function useListData(
  source: () => Source | { path: GetPath },
  fixed: () => Readonly<Record<string, string | number>> = () => ({}),
  initial: { filters?: Partial<ListFilters>; sort?: ListSort | null } = {},
) {
  const route = useRoute()
  const rows = ref<Row[]>([])
  const total = ref(0)
  const page = ref(1)
  const perPage = ref<number>(PAGE_SIZES[0])
  const loading = ref(false)
  const error = ref('')
  // The service refused this list to this user; its "New" would be refused too.
  const forbidden = ref(false)
  // The rows are the copy saved on this device (the desktop app's store), not the server's list.
  const saved = ref(false)
  const filters = ref<ListFilters>({ search: '', dateFrom: '', dateTo: '', ...initial.filters })
  const sort = ref<ListSort | null>(initial.sort ?? null)
  const meta = ref<Row>({})
  let inFlight: AbortController | null = null
  let searchTimer: ReturnType<typeof setTimeout> | null = null
  const reconnect = useReloadOnReconnect(() => load())

  function queryParams(): QueryParams {
    return {
      ...fixed(),
      page: page.value,
      per_page: perPage.value,
      search: filters.value.search.trim(),
      date_from: filters.value.dateFrom,
      date_to: filters.value.dateTo,
      ...(sort.value ? { sort_by: sort.value.by, sort_order: sort.value.order } : {}),
    }
  }

  async function load(): Promise<void> {
    inFlight?.abort()
    const controller = new AbortController()
    inFlight = controller
    loading.value = true
    error.value = ''
    try {
      const answer = await fetchRows(source(), queryParams(), route.params, controller.signal)
      if (controller.signal.aborted) return
      rows.value = answer.page.data
      total.value = answer.page.total
      meta.value = answer.meta
      saved.value = answer.page.saved === true
      forbidden.value = false
      reconnect.loaded()
    } catch (e) {
      if (controller.signal.aborted) return
      rows.value = []
      total.value = 0
      meta.value = {}
      saved.value = false
      const failure = normalizeError(e)
      error.value = failure.message
      forbidden.value = failure.status === 403
      reconnect.failed(e)
    } finally {
      if (inFlight === controller) {
        inFlight = null
        loading.value = false
      }
    }
  }

  function setSort(next: ListSort | null): void {
    sort.value = next
    page.value = 1
    void load()
  }

  function setPage(first: number, rowsPerPage: number): void {
    perPage.value = rowsPerPage
    page.value = Math.floor(first / rowsPerPage) + 1
    void load()
  }

  watch(
    () => [filters.value.dateFrom, filters.value.dateTo],
    () => {
      page.value = 1
      void load()
    },
  )
  watch(
    () => filters.value.search,
    () => {
      if (searchTimer) clearTimeout(searchTimer)
      searchTimer = setTimeout(() => {
        page.value = 1
        void load()
      }, 300)
    },
  )
  onUnmounted(() => {
    inFlight?.abort()
    if (searchTimer) clearTimeout(searchTimer)
  })

  return { rows, total, page, perPage, loading, error, forbidden, saved, filters, sort, meta, load, setPage, setSort, queryParams }
}
