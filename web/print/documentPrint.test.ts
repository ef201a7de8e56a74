import { describe, expect, it } from 'vitest'
import { previewReport, printSalesInvoice, registerReportPreview, reportPreviewPath } from './documentPrint'
import type { DocumentPrintDeps } from './documentPrint'

function deps(isDesktop: boolean) {
  const seen: string[] = []
  const d: DocumentPrintDeps = {
    isDesktop,
    openPreview: (path) => void seen.push(`open ${path}`),
    showPdf: (_file, title) => void seen.push(`pdf ${title}`),
    showPrint: (html, size, title) => void seen.push(`print ${html} ${size} ${title}`),
  }
  return { d, seen }
}

describe('report preview', () => {
  const pdf = new Blob(['%PDF-1.7'], { type: 'application/pdf' })
  registerReportPreview('sales-register', { title: 'Sales Register', exportPdf: async () => ({ status: 200, data: pdf }) })
  registerReportPreview('stock-summary', { title: 'Stock Summary', exportPdf: async () => ({ status: 202, data: null }) })
  registerReportPreview('ledger', { title: 'Ledger', exportPdf: async () => ({ status: 404, data: pdf }) })
  registerReportPreview('day-book', { title: 'Day Book', exportPdf: async () => { throw new Error('500') } })
  const path = reportPreviewPath('sales-register', { from: '2026-04-01', to: '2026-04-30' })

  it('builds the preview route with the report key and filters', () => {
    expect(path).toBe('/reports/print-preview?report=sales-register&from=2026-04-01&to=2026-04-30')
  })

  it.each<[string, boolean, string, string | undefined, string]>([
    ['desktop, registered, 2xx file: PDF preview with the report title', true, 'sales-register', undefined, 'pdf Sales Register'],
    ['desktop, given title wins', true, 'sales-register', 'April sales', 'pdf April sales'],
    ['desktop, 2xx without a file (queued)', true, 'stock-summary', undefined, 'open /x'],
    ['desktop, another status', true, 'ledger', undefined, 'open /x'],
    ['desktop, an error', true, 'day-book', undefined, 'open /x'],
    ['desktop, no entry', true, 'gstr-1', undefined, 'open /x'],
    ['browser always opens the path', false, 'sales-register', undefined, 'open /x'],
  ])('%s', async (_case, desktop, report, title, outcome) => {
    const { d, seen } = deps(desktop)
    await previewReport(d, report, {}, '/x', title)
    expect(seen).toEqual([outcome])
  })
})

describe('sales invoice print', () => {
  const api = {
    invoicePdf: async (id: string | number) => new Blob([`pdf ${id}`]),
    invoiceHtml: async (id: string | number, size: string) => `html-${id}-${size}`,
  }
  it.each<[boolean, string, string]>([
    [true, 'A4', 'pdf Invoice preview'],
    [true, 'Thermal', 'print html-9-Thermal Thermal Print Preview'],
    [false, 'A4', 'print html-9-A4 A4 Print Preview'],
  ])('desktop %s, size %s', async (desktop, size, outcome) => {
    const { d, seen } = deps(desktop)
    await printSalesInvoice(d, api, 9, size)
    expect(seen).toEqual([outcome])
  })
})
