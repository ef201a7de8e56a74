import { describe, expect, it } from 'vitest'
import { reportPrintPath } from './useReportPrint'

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
