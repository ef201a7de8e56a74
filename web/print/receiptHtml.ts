import { RECEIPT_SUBTITLE, RECEIPT_THANKS, receiptContent } from './receiptContent'
import type { Row } from './receiptContent'
import type { ReceiptSlip } from './receiptSlip'

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
}

const DIVIDER = '<hr style="border:none;border-top:1px dashed #000;margin:4px 0">'
const CENTRE = 'text-align:center'

function line(text: string, style = ''): string {
  return `<div style="white-space:pre;${style}">${escapeHtml(text)}</div>`
}

function row([left, right]: Row, style = ''): string {
  return (
    `<div style="display:flex;justify-content:space-between;gap:8px;white-space:pre;${style}">` +
    `<span>${escapeHtml(left)}</span><span>${escapeHtml(right)}</span></div>`
  )
}

/** The HTML twin of the ESC/POS receipt: same content and order, no cut and no sizes. */
export function buildReceiptHtml(slip: ReceiptSlip): string {
  const c = receiptContent(slip)
  const parts = [
    `<div style="${CENTRE};font-weight:bold;font-size:16px">${escapeHtml(c.title)}</div>`,
    `<div style="${CENTRE}">${escapeHtml(RECEIPT_SUBTITLE)}</div>`,
    '<div style="height:6px"></div>',
    ...c.labelled.map((text) => line(text)),
    DIVIDER,
    ...c.items.flatMap((item) => [line(item.name), row(item.row)]),
    DIVIDER,
    ...c.totals.map((r) => row(r)),
    row(c.grandTotal, 'font-weight:bold;font-size:14px'),
    ...c.payments.map((r) => row(r)),
    DIVIDER,
    `<div style="${CENTRE}">${escapeHtml(c.counts)}</div>`,
    '<div style="height:6px"></div>',
    `<div style="${CENTRE}">${escapeHtml(RECEIPT_THANKS)}</div>`,
  ]
  return (
    '<!doctype html><html><head><meta charset="utf-8"><title>POS Receipt</title></head>' +
    '<body style="margin:0">' +
    `<div class="receipt" style="font-family:'Courier New',monospace;font-size:12px;line-height:1.45;color:#000;width:100%">` +
    parts.join('') +
    '</div></body></html>'
  )
}
