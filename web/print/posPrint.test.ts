import { beforeEach, describe, expect, it } from 'vitest'
import { createPosPrint } from './posPrint'
import { createPrintPreview } from './printPreview'
import { buildReceiptBytes } from './receiptBytes'
import { buildReceiptHtml } from './receiptHtml'
import { createReceiptPrinter } from './receiptPrinterService'
import type { ReceiptSlip } from './receiptSlip'

const slip: ReceiptSlip = {
  companyName: 'Asha Stores', reference: 'OFF-3F2A9C', date: new Date(2026, 0, 5, 14, 7), partyName: 'Walk-in',
  partyPhone: null, lines: [{ name: 'Tea', qty: 1, unitPrice: 10, lineTotal: 10 }], subtotal: 10, taxTotal: 0, fare: 0,
  discount: 0, roundOff: 0, grandTotal: 10, payments: [{ name: 'Cash', amount: 10 }], changeDue: 0, lineCount: 1,
  totalQty: 1, offline: true,
}

function setup(options: { printers: string[]; silent: boolean; remembered: boolean }) {
  localStorage.clear()
  localStorage.setItem('pos_print_silent', options.silent ? '1' : '0')
  localStorage.setItem('pos_paper_width', '58')
  if (options.remembered) localStorage.setItem('pos_printer_device', JSON.stringify({ kind: 'native', label: 'Counter', systemName: 'Counter' }))
  const printed: number[][] = []
  const host = {
    invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
      if (cmd === 'printer_list') return options.printers.map((name) => ({ name, isDefault: false }))
      if (!options.printers.includes(String(args.printer))) throw `Could not open printer "${String(args.printer)}".`
      printed.push(args.data as number[])
      return null
    },
  }
  const printer = createReceiptPrinter({ host, usb: null, serial: null, baudRate: () => 9600 }, localStorage)
  const preview = createPrintPreview({ create: () => 'blob:1', revoke: () => {} })
  const framed: string[] = []
  const requests: string[] = []
  const pos = createPosPrint({
    printer,
    preview,
    api: {
      posInvoiceEscpos: async (id, width) => {
        requests.push(`escpos ${id} ${width}`)
        if (id === 'bad') throw new Error('500')
        return 'G0AK'
      },
      posInvoiceHtml: async (id, size) => {
        requests.push(`html ${id} ${size}`)
        return `<p>${size}</p><script>window.print()</script>`
      },
    },
    printHtmlInFrame: async (html) => void framed.push(html),
  })
  return { printer, preview, pos, printed, framed, requests }
}

describe('printing a receipt slip', () => {
  beforeEach(() => localStorage.clear())

  it('silent printing on and the printer attached: the 32-column bytes go out, no preview', async () => {
    const s = setup({ printers: ['Counter'], silent: true, remembered: true })
    await s.printer.reconnect()
    await s.pos.printSlip(slip)
    expect(s.printed).toEqual([[...buildReceiptBytes(slip, 32)]])
    expect(s.preview.visible.value).toBe(false)
  })

  it.each([
    ['silent printing off', { printers: ['Counter'], silent: false, remembered: true }, true],
    ['no printer remembered', { printers: ['Counter'], silent: true, remembered: false }, true],
    ['remembered but not re-attached', { printers: [], silent: true, remembered: true }, true],
    ['the printer vanished after re-attaching', { printers: ['Counter'], silent: true, remembered: true }, false],
  ])('%s: the thermal preview opens with the HTML receipt', async (_case, options, printedBefore) => {
    const s = setup(options)
    await s.printer.reconnect()
    if (!printedBefore) options.printers.length = 0
    await s.pos.printSlip(slip)
    expect(s.printed).toEqual([])
    expect([s.preview.visible.value, s.preview.mode.value, s.preview.title.value]).toEqual([true, 'thermal', 'POS Receipt'])
    expect(s.preview.html.value).toBe(buildReceiptHtml(slip))
  })

  it('through the dialog: the HTML receipt goes to the hidden frame', async () => {
    const s = setup({ printers: ['Counter'], silent: true, remembered: true })
    await s.pos.printSlipWithDialog(slip)
    expect(s.framed).toEqual([buildReceiptHtml(slip)])
  })
})

describe('printing a POS invoice kept on the server', () => {
  it('silent: asks for the receipt at the roll width and prints the decoded bytes', async () => {
    const s = setup({ printers: ['Counter'], silent: true, remembered: true })
    await s.printer.reconnect()
    await s.pos.printPosInvoice(42)
    expect(s.requests).toEqual(['escpos 42 32'])
    expect(s.printed).toEqual([[0x1b, 0x40, 0x0a]])
  })

  it.each([
    ['a server error', 'bad', 'Thermal', ['escpos bad 32', 'html bad Thermal'], 'thermal'],
    ['another size', 7, 'A4', ['html 7 A4'], 'document'],
  ])('%s falls back to the server HTML, auto-print script removed', async (_case, id, size, requests, mode) => {
    const s = setup({ printers: ['Counter'], silent: true, remembered: true })
    await s.printer.reconnect()
    await s.pos.printPosInvoice(id, size)
    expect(s.requests).toEqual(requests)
    expect([s.preview.mode.value, s.preview.title.value, s.preview.html.value]).toEqual([mode, 'POS Receipt', `<p>${size}</p>`])
  })
})

describe('print preview state', () => {
  it('a PDF replaces the HTML and revokes the previous file address; closing clears both', () => {
    const revoked: string[] = []
    let n = 0
    const preview = createPrintPreview({ create: () => `blob:${++n}`, revoke: (u) => void revoked.push(u) })
    preview.showDocument('<p>a</p>')
    preview.showPdf(new Blob(['%PDF']), 'Invoice preview')
    preview.showPdf(new Blob(['%PDF']))
    expect([preview.pdfUrl.value, preview.html.value, preview.mode.value, revoked]).toEqual(['blob:2', '', 'pdf', ['blob:1']])
    preview.close()
    expect([preview.visible.value, preview.pdfUrl.value, revoked]).toEqual([false, null, ['blob:1', 'blob:2']])
  })

  it.each([
    ['Thermal', 'thermal'],
    ['A4', 'document'],
    ['A5', 'document'],
  ])('showPrint size %s opens the %s view', (size, mode) => {
    const preview = createPrintPreview({ create: () => '', revoke: () => {} })
    preview.showPrint('<p/>', size)
    expect([preview.mode.value, preview.title.value]).toEqual([mode, 'Print Preview'])
  })
})
