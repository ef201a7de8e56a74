import type { Endpoint, GetPath, ResourceName } from '@api/moduleClients'

export type ColumnKind = 'text' | 'date' | 'datetime' | 'money' | 'number' | 'flag' | 'status' | 'balance' | 'party'

export interface Column {
  header: string
  /** Candidate fields; the first one a row has is shown. */
  fields: readonly string[]
  kind?: ColumnKind
  /** The service's `sort_by` name when the list can be sorted on this column. */
  sortBy?: string
}

/** Where a screen's rows come from: a registered resource or one listed GET endpoint. */
export type Source = { resource: ResourceName } | { endpoint: Endpoint; ids?: readonly string[] }

/** `json` is the GST portal's offline-tool file of a return. */
export type ExportFormat = 'csv' | 'xlsx' | 'pdf' | 'json'

export interface ListScreen {
  kind: 'list'
  source: Source
  columns?: readonly Column[]
  /** Date-range filters apply (`date_from`, `date_to`). */
  dates?: boolean
  /** The list can be narrowed to one warehouse (`warehouse_id`). */
  warehouseFilter?: boolean
  /** Fixed filters the screen always sends. */
  params?: Readonly<Record<string, string | number>>
  /** Route names of the screen's create and edit routes. */
  createRoute?: string
  editRoute?: string
  showRoute?: string
  /** The detail drawer offers "Print" for this kind of document. */
  printDocument?: 'sales-invoice'
  /** List exports, e.g. an item's transactions. */
  exportBase?: string
  exportFormats?: readonly ExportFormat[]
}

export interface ReportVariant {
  label: string
  /** The report's path below the API, e.g. "reports/gst/gstr1". */
  path: GetPath
  /** Export path base when it differs from `path`. */
  exportBase?: string
  exportFormats?: readonly ExportFormat[]
  /** The variant's own columns, when they differ from the screen's. */
  columns?: readonly Column[]
  /** Fixed query parameters of the variant (its rows and exports), e.g. another view of one report. */
  params?: Readonly<Record<string, string>>
}

export interface ReportScreen {
  kind: 'report'
  variants: readonly ReportVariant[]
  columns?: readonly Column[]
  dates?: boolean
  /** The report is of one party, chosen on the screen (`party_id`). */
  party?: boolean
  /** Print preview key (query `report`). */
  print?: boolean
}

export interface RecordScreen {
  kind: 'record'
  source: Source
  mode: 'create' | 'edit' | 'show'
  fields?: readonly Column[]
  listRoute?: string
}

export interface SettingsSection {
  key: string
  label: string
  read: Endpoint
  write?: Endpoint
}

/** A tab of this device's own settings (Web Storage), shown only inside the desktop host. */
export interface DeviceSettingsSection {
  key: string
  label: string
  device: true
}

export interface SettingsScreen {
  kind: 'settings'
  sections: readonly (SettingsSection | DeviceSettingsSection)[]
}

export interface PlaceholderScreen {
  kind: 'placeholder'
  message?: string
}

export type ScreenSpec = ListScreen | ReportScreen | RecordScreen | SettingsScreen | PlaceholderScreen
