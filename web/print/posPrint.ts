// The POS's print operations: silent first, the preview (or the system dialog) as the fallback.
import { ref } from 'vue'
import type { Ref } from 'vue'
import { base64ToBytes } from './previewHtml'
import { POS_RECEIPT_TITLE } from './printPreview'
import { buildReceiptBytes } from './receiptBytes'
import { buildReceiptHtml } from './receiptHtml'
import type { ReceiptSlip } from './receiptSlip'

export interface PosPrintDeps {
  printer: {
    canPrintSilently: Readonly<Ref<boolean>>
    widthChars: Readonly<Ref<number>>
    printBytes(bytes: Uint8Array): Promise<void>
  }
  preview: {
    showThermal(html: string, title?: string): void
    showPrint(html: string, size: string, title?: string): void
  }
  api: {
    /** `data.escpos` of the server's receipt, standard Base64. */
    posInvoiceEscpos(id: string | number, width: number): Promise<string>
    /** `data.html` of the server's print page. */
    posInvoiceHtml(id: string | number, size: string, slug?: string): Promise<string>
  }
  printHtmlInFrame(html: string): Promise<void>
}

export function createPosPrint(deps: PosPrintDeps) {
  const printing = ref(false)

  async function busy<T>(work: () => Promise<T>): Promise<T> {
    printing.value = true
    try {
      return await work()
    } finally {
      printing.value = false
    }
  }

  /** Prints a receipt slip: straight to the printer when set up, else the receipt opens in the thermal preview. */
  function printSlip(slip: ReceiptSlip): Promise<void> {
    return busy(async () => {
      if (deps.printer.canPrintSilently.value) {
        try {
          await deps.printer.printBytes(buildReceiptBytes(slip, deps.printer.widthChars.value))
          return
        } catch {
          // the preview below still gets the receipt out
        }
      }
      deps.preview.showThermal(buildReceiptHtml(slip), POS_RECEIPT_TITLE)
    })
  }

  function printSlipWithDialog(slip: ReceiptSlip): Promise<void> {
    return busy(() => deps.printHtmlInFrame(buildReceiptHtml(slip)))
  }

  /** A POS invoice kept on the server: its ESC/POS receipt when silent printing is possible, else its HTML in the preview. */
  function printPosInvoice(id: string | number, size = 'Thermal', slug?: string): Promise<void> {
    return busy(async () => {
      if (size === 'Thermal' && deps.printer.canPrintSilently.value) {
        try {
          const escpos = await deps.api.posInvoiceEscpos(id, deps.printer.widthChars.value)
          await deps.printer.printBytes(base64ToBytes(escpos))
          return
        } catch {
          // fall back to the server's HTML
        }
      }
      deps.preview.showPrint(await deps.api.posInvoiceHtml(id, size, slug), size, POS_RECEIPT_TITLE)
    })
  }

  function printPosInvoiceWithDialog(id: string | number, size = 'Thermal', slug?: string): Promise<void> {
    return busy(async () => deps.printHtmlInFrame(await deps.api.posInvoiceHtml(id, size, slug)))
  }

  return { printing, printSlip, printSlipWithDialog, printPosInvoice, printPosInvoiceWithDialog }
}
