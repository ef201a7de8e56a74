// What a receipt says, shared by the ESC/POS and HTML renderings so both keep the same content and order.
import { formatQty, formatReceiptDate, formatRupees } from './receiptFormat'
import type { ReceiptSlip } from './receiptSlip'

export const RECEIPT_SUBTITLE = 'Sales Receipt'
export const RECEIPT_THANKS = 'Thank you for shopping!'

export type Row = readonly [left: string, right: string]

export interface ReceiptContent {
  title: string
  labelled: string[]
  items: Array<{ name: string; row: Row }>
  totals: Row[]
  grandTotal: Row
  payments: Row[]
  counts: string
}

function labelled(label: string, value: string): string {
  return `${label.padEnd(6, ' ')}: ${value}`
}

export function receiptContent(slip: ReceiptSlip): ReceiptContent {
  const lines = [
    ...(slip.reference ? [labelled('Ref', slip.reference)] : []),
    labelled('Date', formatReceiptDate(slip.date)),
    labelled('Party', slip.partyName ?? ''),
    ...(slip.partyPhone ? [labelled('Phone', slip.partyPhone)] : []),
  ]
  const totals: Row[] = [['Sub Total', formatRupees(slip.subtotal)]]
  if (slip.taxTotal > 0) totals.push(['Tax', formatRupees(slip.taxTotal)])
  if (slip.fare > 0) totals.push(['Delivery', formatRupees(slip.fare)])
  if (slip.discount > 0) totals.push(['You Saved', formatRupees(slip.discount)])
  if (slip.roundOff !== 0 && Number.isFinite(slip.roundOff)) totals.push(['Round Off', formatRupees(slip.roundOff)])
  const payments: Row[] = slip.payments.map((p) => [p.name, formatRupees(p.amount)])
  if (slip.changeDue > 0) payments.push(['Change', formatRupees(slip.changeDue)])
  return {
    title: slip.companyName || RECEIPT_SUBTITLE,
    labelled: lines,
    items: slip.lines.map((line) => ({
      name: line.name,
      row: [`  ${formatQty(line.qty)} x ${formatRupees(line.unitPrice)}`, formatRupees(line.lineTotal)],
    })),
    totals,
    grandTotal: ['TOTAL', formatRupees(slip.grandTotal)],
    payments,
    counts: `${slip.lineCount} item(s), qty ${formatQty(slip.totalQty)}`,
  }
}
