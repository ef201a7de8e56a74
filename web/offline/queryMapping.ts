import { asIdList, asNumber, asText, firstOf } from './registry'
import type { Params, QuerySpec } from './registry'

export const DEFAULT_PAGE = 1
export const DEFAULT_PER_PAGE = 50

function positiveOr(value: unknown, fallback: number): number {
  const n = asNumber(value)
  return n === null || n === 0 ? fallback : n
}

/** The store query of a screen's REST list parameters; filters the store cannot apply are dropped. */
export function defaultToQuery(params: Params): QuerySpec {
  const spec: QuerySpec = {
    page: positiveOr(params.page, DEFAULT_PAGE),
    perPage: positiveOr(params.per_page, DEFAULT_PER_PAGE),
  }
  const from = asText(firstOf(params, 'date_from', 'from_date', 'start_date'))
  if (from !== null) spec.docDateFrom = from
  const to = asText(firstOf(params, 'date_to', 'to_date', 'end_date'))
  if (to !== null) spec.docDateTo = to
  const parties = asIdList(firstOf(params, 'party_id', 'customer_ids', 'vendor_ids', 'party_ids'))
  if (parties) spec.partyIds = parties
  const warehouses = asIdList(firstOf(params, 'warehouse_id', 'warehouse_ids'))
  if (warehouses) spec.warehouseIds = warehouses
  const search = asText(firstOf(params, 'search', 'q'))
  if (search !== null) spec.search = search
  if (params.sort_by !== null && params.sort_by !== undefined) spec.sortBy = String(params.sort_by)
  if (params.sort_order === 'asc' || params.sort_order === 'desc') spec.sortOrder = params.sort_order
  return spec
}

export interface CachedPage<T = unknown> {
  data: T[]
  total: number
  per_page: number
  current_page: number
  last_page: number
  from: number
  to: number
  /** The rows are the copy saved on this device, not the server's answer. */
  saved: true
}

/** A stored page shaped like the server's paginator. */
export function cachedPage<T>(rows: T[], total: number, page: number, perPage: number): CachedPage<T> {
  const from = total === 0 ? 0 : (page - 1) * perPage + 1
  return {
    data: rows,
    total,
    per_page: perPage,
    current_page: page,
    last_page: Math.max(1, Math.ceil(total / perPage)),
    from,
    to: from === 0 ? 0 : from + rows.length - 1,
    saved: true,
  }
}
