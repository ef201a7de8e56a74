// Re-attaches the remembered receipt printer when the application shell mounts.
import { registerShellMountTask } from '../shell/shellMountTasks'
import { useReceiptPrinter } from './receiptPrinter'

export function registerReceiptPrinterReconnect(): void {
  registerShellMountTask(() => {
    void useReceiptPrinter().reconnect()
  })
}
