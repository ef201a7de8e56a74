// The POS's print operations on the page-wide printer and preview.
import { defineStore, storeToRefs } from 'pinia'
import { posInvoiceEscpos, posInvoiceHtml, salesInvoiceHtml, salesInvoicePdf } from '@api/printDocuments'
import { isDesktopHost } from '@shell/bridge'
import { printSalesInvoice } from './documentPrint'
import { printHtmlInFrame, openPreview } from './framePrint'
import { createPosPrint } from './posPrint'
import { usePrintPreview } from './printPreview'
import { useReceiptPrinter } from './receiptPrinter'

export const usePosPrint = defineStore('posPrint', () => {
  const printer = useReceiptPrinter()
  const { canPrintSilently, widthChars } = storeToRefs(printer)
  const preview = usePrintPreview()
  return createPosPrint({
    printer: { canPrintSilently, widthChars, printBytes: (bytes) => printer.printBytes(bytes) },
    preview,
    api: { posInvoiceEscpos, posInvoiceHtml },
    printHtmlInFrame,
  })
})

/** Sales invoice print from the lists and forms: the PDF preview in the desktop app, else the server's HTML. */
export function printInvoice(id: string | number, size: string, slug?: string): Promise<void> {
  const preview = usePrintPreview()
  return printSalesInvoice(
    { isDesktop: isDesktopHost(), openPreview, showPdf: preview.showPdf, showPrint: preview.showPrint },
    { invoicePdf: salesInvoicePdf, invoiceHtml: salesInvoiceHtml },
    id,
    size,
    slug,
  )
}
