import { describe, expect, it } from 'vitest'
import { reportPrintPath, reportPrintSource } from './useReportPrint'

describe('report print path', () => {
  it.each<[string, string | null]>([
    ['sales-register', 'reports/sales-register/print'],
    ['gst/gstr1', 'reports/gst/gstr1/print'],
    ['../admin/users', null],
    ['gst//gstr1', null],
    ['sales-register?x=1', null],
    ['', null],
  ])('%j → %j', (report, expected) => {
    expect(reportPrintPath(report)).toBe(expected)
  })
})

describe('report print source', () => {
  it.each<[string, { title: string; path: string } | null]>([
    ['sales-register', { title: 'Sales Register', path: 'reports/sales-register' }],
    // The summary's rows come from its own path; the key is its export base.
    ['sales-summary', { title: 'Sales Summary', path: 'reports/sales-summary/rows' }],
    ['gst/gstr1', { title: 'GST Register — GSTR-1', path: 'reports/gst/gstr1' }],
    ['no-such-report', null],
  ])('%s', (report, expected) => {
    const source = reportPrintSource(report)
    if (expected === null) {
      expect(source).toBeNull()
      return
    }
    expect(source).toMatchObject(expected)
  })

  it.each<[string, Record<string, string>, string, string]>([
    // A variant prints its own columns; the filters pick the variant of a shared path.
    ['gst/gstr1', {}, 'GST Register — GSTR-1', 'Place of Supply'],
    ['stock-ledger', { view: 'valuation' }, 'Stock Ledger — Stock Valuation', 'Closing Value'],
    ['stock-ledger', {}, 'Stock Ledger — Stock', 'Reorder Level'],
  ])('%s %o', (report, filters, title, column) => {
    const source = reportPrintSource(report, filters)
    expect(source?.title).toBe(title)
    expect(source?.columns?.map((c) => c.header)).toContain(column)
  })
})
