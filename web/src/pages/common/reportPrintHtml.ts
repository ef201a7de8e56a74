import type { Column } from '@app/routing/screenTypes'
import { cellText, displayDate } from './display'

export interface ReportPrintSheet {
  title: string
  /** The business the report belongs to, shown above the title. */
  business: string
  columns: readonly Column[]
  rows: readonly Record<string, unknown>[]
  dateFrom?: string
  dateTo?: string
  /** Rows beyond what was fetched for printing. */
  truncatedFrom?: number
}

function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c] ?? c)
}

const numeric = (c: Column) => c.kind === 'money' || c.kind === 'number'

const STYLE =
  '<style>body{font-family:system-ui,sans-serif;font-size:12px;color:#1c1917;margin:10mm 12mm}' +
  'h1{font-size:16px;margin:0 0 2px}.business{font-size:13px;font-weight:600;margin:0}.period{margin:2px 0 10px;color:#57534e}' +
  'table{width:100%;border-collapse:collapse}th,td{padding:4px 6px;border-bottom:1px solid #d6d3d1;text-align:left}' +
  'th{border-bottom:2px solid #78716c}thead{display:table-header-group}.num{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}' +
  '.note{margin-top:8px;color:#57534e}</style>'

function period(from?: string, to?: string): string {
  if (from && to) return `From ${displayDate(from)} to ${displayDate(to)}`
  if (from) return `From ${displayDate(from)}`
  if (to) return `Up to ${displayDate(to)}`
  return ''
}

/** A printable page of report rows: headed columns, values as the screen shows them, amounts on the right. */
export function reportPrintHtml(sheet: ReportPrintSheet): string {
  const cls = (c: Column) => (numeric(c) ? ' class="num"' : '')
  const head = sheet.columns.map((c) => `<th${cls(c)}>${escapeHtml(c.header)}</th>`).join('')
  const body = sheet.rows.length
    ? sheet.rows.map((r) => `<tr>${sheet.columns.map((c) => `<td${cls(c)}>${escapeHtml(cellText(r, c))}</td>`).join('')}</tr>`).join('')
    : `<tr><td colspan="${Math.max(1, sheet.columns.length)}">No records found.</td></tr>`
  const span = period(sheet.dateFrom, sheet.dateTo)
  const note =
    sheet.truncatedFrom !== undefined
      ? `<p class="note">First ${sheet.rows.length} of ${sheet.truncatedFrom} rows; narrow the dates to print the rest.</p>`
      : ''
  return (
    `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(sheet.title)}</title>${STYLE}</head><body>` +
    (sheet.business ? `<p class="business">${escapeHtml(sheet.business)}</p>` : '') +
    `<h1>${escapeHtml(sheet.title)}</h1>` +
    (span ? `<p class="period">${escapeHtml(span)}</p>` : '') +
    `<table><thead><tr>${head}</tr></thead><tbody>${body}</tbody></table>${note}</body></html>`
  )
}
