// The printer settings page: re-attach, list, choose, options and the test slip.
import { onMounted, ref } from 'vue'
import { storeToRefs } from 'pinia'
import { toast } from '@shell/toasts'
import { errorMessage } from './printerErrors'
import { buildTestSlipBytes } from './receiptBytes'
import { useReceiptPrinter } from './receiptPrinter'
import type { PrinterEntry } from './printerTypes'

/** The default printer, else the first one listed. */
export function preferredPrinter(list: PrinterEntry[]): string | null {
  return (list.find((p) => p.isDefault) ?? list[0])?.name ?? null
}

export function usePrinterSettings() {
  const printer = useReceiptPrinter()
  const selected = ref<string | null>(null)
  const testing = ref(false)
  const { nativePrinters } = storeToRefs(printer)

  async function refresh() {
    await printer.refreshNativePrinters()
    if (!selected.value || !nativePrinters.value.some((p) => p.name === selected.value)) {
      selected.value = preferredPrinter(nativePrinters.value)
    }
  }

  onMounted(async () => {
    if (!printer.nativeSupported) return
    await printer.reconnect()
    await refresh()
  })

  async function connect() {
    if (selected.value) await printer.connectNative(selected.value)
  }

  async function printTest() {
    testing.value = true
    try {
      await printer.printBytes(buildTestSlipBytes(new Date().toLocaleString(), printer.paperWidth))
      toast('success', 'Test sent', 'A test slip was sent to the printer.', 3000)
    } catch (e) {
      toast('error', 'Test failed', errorMessage(e) || 'Could not print.', 4000)
    } finally {
      testing.value = false
    }
  }

  return { printer, selected, testing, refresh, connect, printTest }
}
