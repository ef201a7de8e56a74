import { ALIGN_CENTRE, ALIGN_LEFT, EscPosBuilder, encodeLowBytes } from './escpos'
import { RECEIPT_SUBTITLE, RECEIPT_THANKS, receiptContent } from './receiptContent'
import type { ReceiptSlip } from './receiptSlip'

/** The ESC/POS receipt of a slip for a roll of `columns` characters (48 on 80 mm, 32 on 58 mm). */
export function buildReceiptBytes(slip: ReceiptSlip, columns: number): Uint8Array {
  const c = receiptContent(slip)
  const b = new EscPosBuilder(columns)
  b.init().align(ALIGN_CENTRE).bold(true).size(2, 2).text(c.title).size(1, 1).bold(false).text(RECEIPT_SUBTITLE).feed(1)
  b.align(ALIGN_LEFT)
  for (const line of c.labelled) b.text(line)
  b.divider()
  for (const item of c.items) b.text(item.name).twoColumns(...item.row)
  b.divider()
  for (const row of c.totals) b.twoColumns(...row)
  b.bold(true).size(1, 2).twoColumns(...c.grandTotal).size(1, 1).bold(false)
  for (const row of c.payments) b.twoColumns(...row)
  b.divider().align(ALIGN_CENTRE).text(c.counts).feed(1).text(RECEIPT_THANKS).cut()
  return b.build()
}

/** The printer check slip; it ends in a full cut (GS V 0) where receipts use GS V 1. */
export function buildTestSlipBytes(dateText: string, paperWidth: string): Uint8Array {
  return Uint8Array.from([
    0x1b, 0x40,
    0x1b, 0x61, 0x01,
    ...encodeLowBytes('Merova ERP'), 0x0a,
    0x1b, 0x61, 0x00,
    ...encodeLowBytes('Printer test successful'), 0x0a,
    ...encodeLowBytes(dateText), 0x0a,
    ...encodeLowBytes(`Paper: ${paperWidth}mm`), 0x0a,
    0x0a, 0x0a, 0x0a,
    0x1d, 0x56, 0x00,
  ])
}
