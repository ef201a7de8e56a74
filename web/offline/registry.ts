// Which server resources are mirrored into the local store, and how one fetched record becomes a store row.

export type ServerRecord = Record<string, unknown>
export type Params = Record<string, unknown>

/** One row as the store's bulk upsert takes it. */
export interface UpsertRow {
  id: number
  updatedAt: string
  docDate: string | null
  partyId: number | null
  warehouseId: number | null
  status: string | null
  amount: number | null
  deletedAt: string | null
  record: ServerRecord
}

/** The list filters the store understands; only the fields a screen's parameters fill are present. */
export interface QuerySpec {
  page?: number
  perPage?: number
  docDateFrom?: string
  docDateTo?: string
  partyIds?: number[]
  warehouseIds?: number[]
  search?: string
  sortBy?: string
  sortOrder?: 'asc' | 'desc'
}

export interface ColumnExtractors {
  docDate?: (record: ServerRecord) => string | null
  partyId?: (record: ServerRecord) => number | null
  warehouseId?: (record: ServerRecord) => number | null
  status?: (record: ServerRecord) => string | null
  amount?: (record: ServerRecord) => number | null
}

export interface RegistryEntry {
  columns: ColumnExtractors
  toQuery?: (params: Params) => QuerySpec
}

// --- Value helpers

const absent = (value: unknown): boolean => value === null || value === undefined

/** A number as is; text through the standard conversion (empty text is 0); anything else, or NaN, is null. */
export function asNumber(value: unknown): number | null {
  let n: number
  if (typeof value === 'number') n = value
  else if (typeof value === 'string') n = Number(value)
  else return null
  return Number.isNaN(n) ? null : n
}

export function asText(value: unknown): string | null {
  return absent(value) ? null : String(value)
}

/** An array, or comma-separated text, as numbers; unreadable elements are dropped, and an empty result is nothing. */
export function asIdList(value: unknown): number[] | undefined {
  if (absent(value) || value === '') return undefined
  const parts: unknown[] = Array.isArray(value) ? value : String(value).split(',')
  const ids: number[] = []
  for (const part of parts) {
    // An empty piece ("3,,7") would otherwise convert to 0 and filter on a party that does not exist.
    if (typeof part === 'string' && part.trim() === '') continue
    const n = asNumber(part)
    if (n !== null) ids.push(n)
  }
  return ids.length > 0 ? ids : undefined
}

/** The value of the first named field that is neither null, absent nor empty text. */
export function firstOf(source: Params, ...names: string[]): unknown {
  for (const name of names) {
    const value = source[name]
    if (!absent(value) && value !== '') return value
  }
  return undefined
}

/** The first named field that is neither null nor absent (empty text counts as given). */
function firstGiven(source: ServerRecord, ...names: string[]): unknown {
  for (const name of names) {
    if (!absent(source[name])) return source[name]
  }
  return undefined
}

function activeStatus(record: ServerRecord): string | null {
  const value = record.is_active
  if (value === true || value === 1) return 'active'
  if (value === false || value === 0) return 'inactive'
  return null
}

// --- The registry, in sync order

const registry = new Map<string, RegistryEntry>([
  [
    'sales/invoices',
    {
      columns: {
        docDate: (r) => asText(firstGiven(r, 'invoice_date', 'date')),
        partyId: (r) => asNumber(firstGiven(r, 'customer_id', 'party_id')),
        warehouseId: (r) => asNumber(r.warehouse_id),
        status: (r) => asText(r.status),
        amount: (r) => asNumber(firstGiven(r, 'bill_amount', 'grand_total', 'total')),
      },
    },
  ],
  [
    'purchase/invoices',
    {
      columns: {
        docDate: (r) => asText(firstGiven(r, 'invoice_date', 'bill_date', 'date')),
        partyId: (r) => asNumber(firstGiven(r, 'vendor_id', 'party_id')),
        warehouseId: (r) => asNumber(r.warehouse_id),
        status: (r) => asText(r.status),
        amount: (r) => asNumber(firstGiven(r, 'bill_amount', 'grand_total', 'total')),
      },
    },
  ],
  ['master/parties', { columns: { status: activeStatus } }],
  ['master/items', { columns: { status: activeStatus } }],
])

export function registerResource(resource: string, entry: RegistryEntry): void {
  registry.set(resource, entry)
}

export function registryEntry(resource: string): RegistryEntry | undefined {
  return registry.get(resource)
}

export function isRegistered(resource: string): boolean {
  return registry.has(resource)
}

/** Registered names in registration order (the sync order). */
export function registeredResources(): string[] {
  return [...registry.keys()]
}

// --- Rows

const isRecordValue = (value: unknown): value is ServerRecord =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

/** The store rows of fetched records; records without an integer id are left out. */
export function toUpsertRows(resource: string, records: readonly unknown[]): UpsertRow[] {
  const entry = registry.get(resource)
  if (!entry) return []
  const { columns } = entry
  const rows: UpsertRow[] = []
  for (const record of records) {
    if (!isRecordValue(record) || typeof record.id !== 'number' || !Number.isInteger(record.id)) continue
    rows.push({
      id: record.id,
      updatedAt: asText(record.updated_at) ?? '',
      docDate: columns.docDate?.(record) ?? null,
      partyId: columns.partyId?.(record) ?? null,
      warehouseId: columns.warehouseId?.(record) ?? null,
      status: columns.status?.(record) ?? null,
      amount: columns.amount?.(record) ?? null,
      deletedAt: asText(record.deleted_at),
      record,
    })
  }
  return rows
}
