// Report print preview: the report's PDF in the desktop app when it offers one, else the preview page.
import { requestGetPath } from '@api/moduleClients'
import { isDesktopHost } from '@shell/bridge'
import { getReportPreviewEntry, previewReport, registerReportPreview, reportPreviewPath } from './documentPrint'
import { openPreview } from './framePrint'
import { usePrintPreview } from './printPreview'

export interface ReportPrintTarget {
  /** Report key below "reports/". */
  report: string
  title: string
  /** The report's PDF export path, when it offers PDF. */
  pdfPath?: string
}

export function useReportPreview() {
  const preview = usePrintPreview()
  return (target: ReportPrintTarget, filters: Record<string, string>) => {
    if (target.pdfPath && !getReportPreviewEntry(target.report)) {
      const pdfPath = target.pdfPath
      registerReportPreview(target.report, {
        title: target.title,
        exportPdf: (params) => requestGetPath<unknown>(pdfPath, { params, responseType: 'blob' }),
      })
    }
    return previewReport(
      { isDesktop: isDesktopHost(), openPreview, showPdf: preview.showPdf, showPrint: preview.showPrint },
      target.report,
      filters,
      reportPreviewPath(target.report, filters),
    )
  }
}
