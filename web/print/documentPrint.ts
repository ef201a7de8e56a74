// Print previews of reports and sales invoices.

export interface ReportPreviewEntry {
  title: string
  /** The report as a PDF file for the given filters. */
  exportPdf(filters: Record<string, string>): Promise<{ status: number; data: unknown }>
}

const reportPreviews = new Map<string, ReportPreviewEntry>()

export function registerReportPreview(report: string, entry: ReportPreviewEntry): void {
  reportPreviews.set(report, entry)
}

export function getReportPreviewEntry(report: string): ReportPreviewEntry | undefined {
  return reportPreviews.get(report)
}

export const REPORT_PREVIEW_ROUTE = '/reports/print-preview'

/** The report preview route with `report` and the report's filters as query parameters. */
export function reportPreviewPath(report: string, filters: Record<string, string>): string {
  const query = new URLSearchParams({ report, ...filters })
  return `${REPORT_PREVIEW_ROUTE}?${query.toString()}`
}

export interface DocumentPrintDeps {
  isDesktop: boolean
  openPreview(path: string): Promise<void> | void
  showPdf(file: Blob, title?: string): void
  showPrint(html: string, size: string, title?: string): void
}

/**
 * Inside the desktop app a registered report is shown as its PDF; every other outcome opens the preview path.
 */
export async function previewReport(
  deps: DocumentPrintDeps,
  report: string,
  filters: Record<string, string>,
  path: string,
  title?: string,
): Promise<void> {
  const entry = deps.isDesktop ? getReportPreviewEntry(report) : undefined
  if (entry) {
    try {
      const answer = await entry.exportPdf(filters)
      if (answer.status >= 200 && answer.status < 300 && answer.data instanceof Blob) {
        deps.showPdf(answer.data, title || entry.title)
        return
      }
    } catch {
      // the preview page below can still show it
    }
  }
  await deps.openPreview(path)
}

export interface InvoicePrintApi {
  invoicePdf(id: string | number, slug?: string): Promise<Blob>
  invoiceHtml(id: string | number, size: string, slug?: string): Promise<string>
}

export const INVOICE_PREVIEW_TITLE = 'Invoice preview'

/** A sales invoice: the server's PDF in the desktop app (except thermal), else its print HTML. */
export async function printSalesInvoice(
  deps: DocumentPrintDeps,
  api: InvoicePrintApi,
  id: string | number,
  size: string,
  slug?: string,
): Promise<void> {
  if (deps.isDesktop && size !== 'Thermal') {
    deps.showPdf(await api.invoicePdf(id, slug), INVOICE_PREVIEW_TITLE)
    return
  }
  deps.showPrint(await api.invoiceHtml(id, size, slug), size, 'Print Preview')
}
