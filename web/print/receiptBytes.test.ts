import { describe, expect, it } from 'vitest'
import { EscPosBuilder, encodeText } from './escpos'
import { buildReceiptBytes, buildTestSlipBytes } from './receiptBytes'
import { formatQty, formatReceiptDate, formatRupees } from './receiptFormat'
import type { ReceiptSlip } from './receiptSlip'
import { escPosLines } from '../../service/test/escpos-lines'

// Expected bytes are spelled out by hand from the receipt layout; only plain ASCII goes through `t`.
const t = (s: string): number[] => {
  if (/[^\x20-\x7e]/.test(s)) throw new Error(`expected text must be ASCII: ${s}`)
  return [...s].map((ch) => ch.charCodeAt(0)).concat(0x0a)
}
const sp = (n: number) => ' '.repeat(n)
const INIT = [0x1b, 0x40]
const CENTRE = [0x1b, 0x61, 0x01]
const LEFT = [0x1b, 0x61, 0x00]
const BOLD_ON = [0x1b, 0x45, 0x01]
const BOLD_OFF = [0x1b, 0x45, 0x00]
const SIZE_2X2 = [0x1d, 0x21, 0x11]
const SIZE_1X2 = [0x1d, 0x21, 0x01]
const SIZE_1X1 = [0x1d, 0x21, 0x00]
const LF = [0x0a]
const CUT = [0x0a, 0x0a, 0x0a, 0x1d, 0x56, 0x01]

function slip(overrides: Partial<ReceiptSlip>): ReceiptSlip {
  return {
    companyName: 'Asha Stores',
    reference: 'INV-0042',
    date: new Date(2026, 0, 5, 14, 7),
    partyName: 'Ravi Kumar',
    partyPhone: '9876543210',
    lines: [{ name: 'Parle-G 100g', qty: 2, unitPrice: 10, lineTotal: 20 }],
    subtotal: 20,
    taxTotal: 0,
    fare: 0,
    discount: 0,
    roundOff: 0,
    grandTotal: 20,
    payments: [{ name: 'Cash', amount: 20 }],
    changeDue: 0,
    lineCount: 1,
    totalQty: 2,
    offline: false,
    ...overrides,
  }
}

const oneLine = slip({})

const busy32 = slip({
  companyName: '',
  reference: null,
  date: new Date(2026, 11, 31, 0, 5),
  partyName: 'Walk-in',
  partyPhone: null,
  lines: [
    { name: 'Chai ₹10 चाय', qty: 1.5, unitPrice: 10, lineTotal: 15 },
    { name: 'Basmati Rice Premium Long Grain 5kg Bag', qty: 12.5, unitPrice: 1234567.5, lineTotal: 15432093.75 },
  ],
  subtotal: 15432108.75,
  taxTotal: 18.5,
  fare: 40,
  discount: 5,
  roundOff: -0.4,
  grandTotal: 15432166.85,
  payments: [
    { name: 'Cash', amount: 15432000 },
    { name: 'UPI', amount: 200 },
  ],
  changeDue: 33.15,
  lineCount: 2,
  totalQty: 14,
})

const offlineReturn = slip({
  reference: 'OFF-3F2A9C',
  date: new Date(2026, 5, 9, 12, 30),
  partyName: 'Walk-in',
  partyPhone: '98765 43210',
  lines: [
    { name: 'Free Sample', qty: 1, unitPrice: 0, lineTotal: 0 },
    { name: 'Returned Mug', qty: -1, unitPrice: 150, lineTotal: -150 },
  ],
  subtotal: -150,
  grandTotal: -150,
  payments: [],
  lineCount: 2,
  totalQty: 0,
  offline: true,
})

const fortyLines = slip({
  lines: Array.from({ length: 40 }, (_, i) => ({ name: `Item ${i + 1}`, qty: 1, unitPrice: i + 1, lineTotal: i + 1 })),
  subtotal: 820,
  grandTotal: 820,
  payments: [{ name: 'Cash', amount: 820 }],
  lineCount: 40,
  totalQty: 40,
})

describe('buildReceiptBytes, compared byte for byte', () => {
  it('one line at 48 columns, with reference and phone, no optional totals', () => {
    const expected = [
      ...INIT, ...CENTRE, ...BOLD_ON, ...SIZE_2X2, ...t('Asha Stores'), ...SIZE_1X1, ...BOLD_OFF, ...t('Sales Receipt'), ...LF,
      ...LEFT,
      ...t('Ref   : INV-0042'),
      ...t('Date  : 5 Jan 2026  2:07 PM'),
      ...t('Party : Ravi Kumar'),
      ...t('Phone : 9876543210'),
      ...t('-'.repeat(48)),
      ...t('Parle-G 100g'),
      ...t('  2 x Rs 10.00' + sp(26) + 'Rs 20.00'),
      ...t('-'.repeat(48)),
      ...t('Sub Total' + sp(31) + 'Rs 20.00'),
      ...BOLD_ON, ...SIZE_1X2, ...t('TOTAL' + sp(35) + 'Rs 20.00'), ...SIZE_1X1, ...BOLD_OFF,
      ...t('Cash' + sp(36) + 'Rs 20.00'),
      ...t('-'.repeat(48)),
      ...CENTRE, ...t('1 item(s), qty 2'), ...LF, ...t('Thank you for shopping!'), ...CUT,
    ]
    expect([...buildReceiptBytes(oneLine, 48)]).toEqual(expected)
  })

  it('the same slip at 32 columns', () => {
    const expected = [
      ...INIT, ...CENTRE, ...BOLD_ON, ...SIZE_2X2, ...t('Asha Stores'), ...SIZE_1X1, ...BOLD_OFF, ...t('Sales Receipt'), ...LF,
      ...LEFT,
      ...t('Ref   : INV-0042'),
      ...t('Date  : 5 Jan 2026  2:07 PM'),
      ...t('Party : Ravi Kumar'),
      ...t('Phone : 9876543210'),
      ...t('-'.repeat(32)),
      ...t('Parle-G 100g'),
      ...t('  2 x Rs 10.00' + sp(10) + 'Rs 20.00'),
      ...t('-'.repeat(32)),
      ...t('Sub Total' + sp(15) + 'Rs 20.00'),
      ...BOLD_ON, ...SIZE_1X2, ...t('TOTAL' + sp(19) + 'Rs 20.00'), ...SIZE_1X1, ...BOLD_OFF,
      ...t('Cash' + sp(20) + 'Rs 20.00'),
      ...t('-'.repeat(32)),
      ...CENTRE, ...t('1 item(s), qty 2'), ...LF, ...t('Thank you for shopping!'), ...CUT,
    ]
    expect([...buildReceiptBytes(oneLine, 32)]).toEqual(expected)
  })

  it('32 columns: code-page replacement, long names, cut left columns, every optional total, change', () => {
    const expected = [
      ...INIT, ...CENTRE, ...BOLD_ON, ...SIZE_2X2, ...t('Sales Receipt'), ...SIZE_1X1, ...BOLD_OFF, ...t('Sales Receipt'), ...LF,
      ...LEFT,
      ...t('Date  : 31 Dec 2026  12:05 AM'),
      ...t('Party : Walk-in'),
      ...t('-'.repeat(32)),
      // ₹ and each of the three Devanagari code points print as "?".
      ...t('Chai ?10 ???'),
      ...t('  1.50 x Rs 10.00' + sp(7) + 'Rs 15.00'),
      // The name goes out whole; the printer wraps it at the roll's width.
      ...t('Basmati Rice Premium Long Grain 5kg Bag'),
      // The left text is cut to 15 so the 17-character total follows it directly.
      ...t('  12.50 x Rs 12' + 'Rs 1,54,32,093.75'),
      ...t('-'.repeat(32)),
      ...t('Sub Total' + sp(6) + 'Rs 1,54,32,108.75'),
      ...t('Tax' + sp(21) + 'Rs 18.50'),
      ...t('Delivery' + sp(16) + 'Rs 40.00'),
      ...t('You Saved' + sp(16) + 'Rs 5.00'),
      ...t('Round Off' + sp(15) + '-Rs 0.40'),
      ...BOLD_ON, ...SIZE_1X2, ...t('TOTAL' + sp(10) + 'Rs 1,54,32,166.85'), ...SIZE_1X1, ...BOLD_OFF,
      ...t('Cash' + sp(11) + 'Rs 1,54,32,000.00'),
      ...t('UPI' + sp(20) + 'Rs 200.00'),
      ...t('Change' + sp(18) + 'Rs 33.15'),
      ...t('-'.repeat(32)),
      ...CENTRE, ...t('2 item(s), qty 14'), ...LF, ...t('Thank you for shopping!'), ...CUT,
    ]
    expect([...buildReceiptBytes(busy32, 32)]).toEqual(expected)
  })

  it('an offline slip at 48 columns with zero and negative amounts and no payments', () => {
    const expected = [
      ...INIT, ...CENTRE, ...BOLD_ON, ...SIZE_2X2, ...t('Asha Stores'), ...SIZE_1X1, ...BOLD_OFF, ...t('Sales Receipt'), ...LF,
      ...LEFT,
      ...t('Ref   : OFF-3F2A9C'),
      ...t('Date  : 9 Jun 2026  12:30 PM'),
      ...t('Party : Walk-in'),
      ...t('Phone : 98765 43210'),
      ...t('-'.repeat(48)),
      ...t('Free Sample'),
      ...t('  1 x Rs 0.00' + sp(28) + 'Rs 0.00'),
      ...t('Returned Mug'),
      ...t('  -1 x Rs 150.00' + sp(22) + '-Rs 150.00'),
      ...t('-'.repeat(48)),
      ...t('Sub Total' + sp(29) + '-Rs 150.00'),
      ...BOLD_ON, ...SIZE_1X2, ...t('TOTAL' + sp(33) + '-Rs 150.00'), ...SIZE_1X1, ...BOLD_OFF,
      ...t('-'.repeat(48)),
      ...CENTRE, ...t('2 item(s), qty 0'), ...LF, ...t('Thank you for shopping!'), ...CUT,
    ]
    expect([...buildReceiptBytes(offlineReturn, 48)]).toEqual(expected)
  })
})

describe('buildReceiptBytes over the table of slips', () => {
  const table: Array<[string, ReceiptSlip]> = [
    ['one line', oneLine],
    ['forty lines', fortyLines],
    ['long and foreign names, every optional total', busy32],
    ['offline, zero and negative amounts', offlineReturn],
    ['a company name beyond the code page', slip({ companyName: 'मेरी दुकान ₹', partyName: 'Zoë' })],
  ]

  it.each(table.flatMap(([name, s]) => [48, 32].map((cols) => [name, cols, s] as const)))(
    '%s at %i columns: starts with init, ends with the partial cut, no line past the roll',
    (_name, cols, s) => {
      const bytes = buildReceiptBytes(s, cols)
      expect([...bytes.slice(0, 2)]).toEqual(INIT)
      expect([...bytes.slice(-6)]).toEqual(CUT)
      expect(bytes.every((b) => b <= 0xff)).toBe(true)
      const lines = escPosLines(bytes)
      const names = new Set(s.lines.map((l) => String.fromCharCode(...encodeText(l.name))))
      for (const line of lines) if (!names.has(line)) expect(line.length).toBeLessThanOrEqual(cols)
      expect(lines.filter((l) => l === '-'.repeat(cols))).toHaveLength(3)
    },
  )

  it('forty lines keep their order, each name followed by its own amount row', () => {
    const lines = escPosLines(buildReceiptBytes(fortyLines, 48))
    const first = lines.indexOf('Item 1')
    for (let i = 1; i <= 40; i++) {
      expect(lines[first + (i - 1) * 2]).toBe(`Item ${i}`)
      expect(lines[first + (i - 1) * 2 + 1].endsWith(`Rs ${i}.00`)).toBe(true)
    }
    expect(lines[first + 13]).toBe('  1 x Rs 7.00' + sp(28) + 'Rs 7.00')
    expect(lines[first + 79]).toBe('  1 x Rs 40.00' + sp(26) + 'Rs 40.00')
    expect(lines).toContain('40 item(s), qty 40')
    expect(lines).toContain('Sub Total' + sp(30) + 'Rs 820.00')
  })

  it('a slip read back from JSON (queued sale) prints the same bytes', () => {
    const revived = JSON.parse(JSON.stringify(oneLine)) as ReceiptSlip
    expect(buildReceiptBytes(revived, 48)).toEqual(buildReceiptBytes(oneLine, 48))
  })
})

describe('EscPosBuilder', () => {
  it.each([
    [2, 2, 0x11],
    [1, 2, 0x01],
    [1, 1, 0x00],
    [8, 8, 0x77],
    [9, 0, 0x70],
    [3, 1, 0x20],
  ])('size %i x %i writes GS ! %i', (w, h, n) => {
    expect([...new EscPosBuilder(48).size(w, h).build()]).toEqual([0x1d, 0x21, n])
  })

  it.each([
    ['fits', 'Tea', 'Rs 5.00', 'Tea' + sp(3) + 'Rs 5.00'],
    ['left cut so the right follows directly', 'Masala Chai', 'Rs 1,234', 'Masal' + 'Rs 1,234'],
    ['right longer than the roll shows only the right, cut', 'Tea', 'x'.repeat(20), 'x'.repeat(13)],
    ['right exactly the roll', 'Tea', 'y'.repeat(13), 'y'.repeat(13)],
    ['empty right pads the left to the roll', 'Tea', '', 'Tea' + sp(10)],
  ])('two columns at 13: %s', (_case, left, right, line) => {
    expect([...new EscPosBuilder(13).twoColumns(left, right).build()]).toEqual(t(line))
  })

  it('writes each command with its byte values', () => {
    const b = new EscPosBuilder(4).init().align(1).align(0).bold(true).bold(false).feed().feed(2).divider().divider('=').cut()
    expect([...b.build()]).toEqual([
      0x1b, 0x40, 0x1b, 0x61, 0x01, 0x1b, 0x61, 0x00, 0x1b, 0x45, 0x01, 0x1b, 0x45, 0x00,
      0x0a, 0x0a, 0x0a, 0x2d, 0x2d, 0x2d, 0x2d, 0x0a, 0x3d, 0x3d, 0x3d, 0x3d, 0x0a, 0x0a, 0x0a, 0x0a, 0x1d, 0x56, 0x01,
    ])
  })

  it.each([
    ['Latin-1 kept as its byte', 'Zoë ©', [0x5a, 0x6f, 0xeb, 0x20, 0xa9]],
    ['rupee sign', '₹5', [0x3f, 0x35]],
    ['Devanagari, one "?" per code point', 'नमस्ते', [0x3f, 0x3f, 0x3f, 0x3f, 0x3f, 0x3f]],
    ['an emoji is one code point', 'a😀b', [0x61, 0x3f, 0x62]],
  ])('text encoding: %s', (_case, text, bytes) => {
    expect(encodeText(text)).toEqual(bytes)
  })
})

describe('receipt formats', () => {
  it.each([
    [1234567.5, 'Rs 12,34,567.50'],
    [0, 'Rs 0.00'],
    [-0.4, '-Rs 0.40'],
    [-0.001, 'Rs 0.00'],
    [999.999, 'Rs 1,000.00'],
    [1.005, 'Rs 1.01'],
    [100000, 'Rs 1,00,000.00'],
    [12345678901.25, 'Rs 12,34,56,78,901.25'],
    [Number.NaN, 'Rs 0.00'],
  ])('formatRupees(%d) = %s', (value, text) => {
    expect(formatRupees(value)).toBe(text)
  })

  it.each([
    [2, '2'],
    [1.5, '1.50'],
    [0.333, '0.33'],
    [-1, '-1'],
  ])('formatQty(%d) = %s', (value, text) => {
    expect(formatQty(value)).toBe(text)
  })

  it.each([
    [new Date(2026, 0, 5, 0, 0), '5 Jan 2026  12:00 AM'],
    [new Date(2026, 1, 28, 12, 9), '28 Feb 2026  12:09 PM'],
    [new Date(2026, 8, 1, 23, 59), '1 Sep 2026  11:59 PM'],
    ['not a date', ''],
  ])('formatReceiptDate(%s) = %s', (value, text) => {
    expect(formatReceiptDate(value)).toBe(text)
  })
})

describe('buildTestSlipBytes', () => {
  it('writes the check slip with a full cut and low-byte text', () => {
    expect([...buildTestSlipBytes('16/12/2026, 4:05:00 pm', '58')]).toEqual([
      ...INIT, ...CENTRE, ...t('Merova ERP'), ...LEFT, ...t('Printer test successful'),
      ...t('16/12/2026, 4:05:00 pm'), ...t('Paper: 58mm'), 0x0a, 0x0a, 0x0a, 0x1d, 0x56, 0x00,
    ])
  })

  it('keeps the low eight bits of characters beyond Latin-1', () => {
    // U+202F (narrow no-break space, used by some locales' times) becomes 0x2F.
    const bytes = buildTestSlipBytes('4:05\u202fpm', '80')
    expect([...bytes.slice(43, 51)]).toEqual([0x34, 0x3a, 0x30, 0x35, 0x2f, 0x70, 0x6d, 0x0a])
  })
})
