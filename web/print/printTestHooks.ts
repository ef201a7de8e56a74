// End-to-end builds only: lets the browser tests call the POS print entry point before a POS page exists.
import type { Pinia } from 'pinia'
import { printHtmlInFrame } from './framePrint'
import type { ReceiptSlip } from './receiptSlip'
import { usePosPrint } from './usePosPrint'

declare global {
  interface Window {
    __merovaPrintHooks?: { printSlip(slip: ReceiptSlip): Promise<void>; printHtml(html: string): Promise<void> }
  }
}

export function installPrintTestHooks(pinia: Pinia): void {
  if (import.meta.env.VITE_E2E_HOOKS !== '1') return
  window.__merovaPrintHooks = { printSlip: (slip) => usePosPrint(pinia).printSlip(slip), printHtml: printHtmlInFrame }
}
