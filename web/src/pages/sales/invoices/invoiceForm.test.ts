import { describe, expect, it } from 'vitest'
import { itemRecordSchema, taxSchema, unitSchema } from '@pages/common/documents/documentSchemas'
import { buildItemOption } from '@pages/common/documents/itemOptions'
import type { ItemOption } from '@pages/common/documents/itemOptions'
import { lineAmount, netTotal } from '@pages/common/documents/lineTotals'
import { finalizeBody, formFromCopy, formFromInvoice, invoiceBody, newInvoiceForm } from './invoiceForm'
import type { InvoiceBody, InvoiceForm, InvoiceLine } from './invoiceForm'
import { invoiceRecordSchema } from './invoiceSchemas'
import { useDocumentLines } from '@pages/common/documents/useDocumentLines'
import { invoiceTotals, invoiceTotalsOf, lineFigure, lineInUnit, salesLineDefaults, withLineTax } from './invoiceRules'

// Every expected figure below is worked out by hand from the rules of the form.

const TODAY = '2026-12-16'
const taxes = [[1, 0], [2, 5], [3, 12], [4, 18], [5, 28]].map(([id, rate]) => taxSchema.parse({ id, name: `GST ${rate}%`, rate }))
const units = [[1, 'PCS'], [2, 'BOX'], [3, 'KG'], [4, 'BAG'], [5, 'LTR']].map(([id, name]) => unitSchema.parse({ id, name, short_name: name }))
const RETAIL = 1
const WHOLESALE = 2

function item(raw: Record<string, unknown>): ItemOption {
  return buildItemOption(itemRecordSchema.parse(raw), units, taxes, { leadingUnit: 'sales', taxes: 'own-first' })
}

const soap = item({
  id: 11, name: 'Soap', mrp: 40, tax_id: 4, is_tax_inclusive: false, default_sales_unit_id: 1,
  units: [{ unit_id: 2, conversion_rate: 12, is_base: false }, { unit_id: 1, conversion_rate: 1, is_base: true }],
  prices: [{ price_category_id: RETAIL, sale_price: 35, tax_id: null }, { price_category_id: WHOLESALE, sale_price: 30, tax_id: 2 }],
})
const ghee = item({ id: 12, name: 'Ghee', mrp: 560, tax_id: 3, is_tax_inclusive: true, units: [{ unit_id: 5, conversion_rate: 1, is_base: true }] })
// No unit list: base unit then the secondary unit at the item's conversion rate.
const rice = item({ id: 13, name: 'Rice', mrp: 52.5, tax_id: 2, is_tax_inclusive: false, unit_id: 3, secondary_unit_id: 4, conversion_rate: 25 })
const shampoo = item({ id: 14, name: 'Shampoo', mrp: 128, tax_id: 5, is_tax_inclusive: true, unit_id: 1 })
const atta = item({ id: 15, name: 'Atta', mrp: 10.5, tax_id: 1, is_tax_inclusive: false, unit_id: 3 })
const pen = item({ id: 16, name: 'Pen', mrp: 20.1, tax_id: 2, is_tax_inclusive: false, unit_id: 1 })
const items = new Map([soap, ghee, rice, shampoo, atta, pen].map((i) => [i.id, i]))

/** A line as the entry row adds it: defaults for the item and category, then an optional unit, then the quantity. */
function entered(it: ItemOption, quantity: number, category: number | null, unitId?: number): InvoiceLine {
  const d = salesLineDefaults(it, category)
  let line: InvoiceLine = { item_id: it.id, ...d, quantity, tax_rate: null, tax_amount: 0 }
  if (unitId !== undefined) line = lineInUnit(line, it, unitId)
  return withLineTax(line, it)
}

interface InvoiceCase {
  name: string
  form: Partial<InvoiceForm>
  lines: () => InvoiceLine[]
  canDiscount?: boolean
  /** The round-off typed by the user instead of the automatic one. */
  typedRoundOff?: number
  lineAmounts: number[]
  lineTaxes: number[]
  subtotal: number
  taxAmount: number
  grandTotal: number
  autoRoundOff: number
  body: Partial<InvoiceBody>
}

const cases: InvoiceCase[] = [
  {
    // Soap 3 × 35 (retail) excl. 18 % = 18.90; Ghee 1 × 560 (MRP) incl. 12 %: 560 − 500 = 60.
    // 665, 10 % = 66.50, ratio 0.9; tax round2(78.9 × 0.9) = 71.01; 665 − 66.5 + round2(17.01) + 50 = 665.51 → +0.49.
    name: 'party, exclusive and inclusive items, percent discount, fare, credit with a receipt',
    form: { customer_id: 7, discount_type: 'percent', discount_value: 10, fare: 50, payment_method_id: 5, receipt_amount: 100, receipt_payment_method_id: 1 },
    lines: () => [entered(soap, 3, RETAIL), entered(ghee, 1, RETAIL)],
    lineAmounts: [105, 560],
    lineTaxes: [18.9, 60],
    subtotal: 665, taxAmount: 71.01, grandTotal: 665.51, autoRoundOff: 0.49,
    body: {
      customer_id: 7, customer_name: null, customer_phone: null, sales_value: 665, fare: 50, tax_amount: 71.01, round_off: 0.49, bill_amount: 666,
      discount_type: 'percent', discount_value: 10, payment_method_id: 5, receipt_amount: 100, receipt_payment_method_id: 1,
    },
  },
  {
    name: 'the same invoice with a round-off typed by hand',
    form: { customer_id: 7, discount_type: 'percent', discount_value: 10, fare: 50, payment_method_id: 5 },
    lines: () => [entered(soap, 3, RETAIL), entered(ghee, 1, RETAIL)],
    typedRoundOff: -0.51,
    lineAmounts: [105, 560],
    lineTaxes: [18.9, 60],
    subtotal: 665, taxAmount: 71.01, grandTotal: 665.51, autoRoundOff: 0.49,
    body: { round_off: -0.51, bill_amount: 665, receipt_amount: null },
  },
  {
    // Wholesale prices soap at 30 with its own tax 5 %; a box of 12 → 360; 2 boxes = 720, tax 36.
    // Rice 52.50 per kg, a bag of 25 → 1312.50, tax 5 % = 65.625. 2032.50 flat 32.50: ratio 2000 / 2032.5;
    // tax round2(101.625 × 2000 / 2032.5) = 100; 2032.5 − 32.5 + 100 = 2100.
    name: 'price category with its own tax, units with conversion rates, flat discount',
    form: { customer_id: 8, discount_type: 'flat', discount_value: 32.5, payment_method_id: 1 },
    lines: () => [entered(soap, 2, WHOLESALE, 2), entered(rice, 1, WHOLESALE, 4)],
    lineAmounts: [720, 1312.5],
    lineTaxes: [36, 65.625],
    subtotal: 2032.5, taxAmount: 100, grandTotal: 2100, autoRoundOff: 0,
    body: { sales_value: 2032.5, tax_amount: 100, bill_amount: 2100, fare: null, discount_type: 'flat', discount_value: 32.5 },
  },
  {
    // Shampoo 128 incl. 28 %: 128 − 100 = 28; Atta 3 × 10.50 at 0 %. 159.50 → +0.50 → 160.
    name: 'walk-in at MRP, 28 % inclusive and 0 %, half-rupee round-off up',
    form: { customer_id: null, customer_name: '  Ramesh  ', customer_phone: '', payment_method_id: 1 },
    lines: () => [entered(shampoo, 1, null), entered(atta, 3, null)],
    lineAmounts: [128, 31.5],
    lineTaxes: [28, 0],
    subtotal: 159.5, taxAmount: 28, grandTotal: 159.5, autoRoundOff: 0.5,
    body: { customer_id: null, customer_name: 'Ramesh', customer_phone: null, sales_value: 159.5, tax_amount: 28, round_off: 0.5, bill_amount: 160 },
  },
  {
    // Without the discount permission the typed discount does not count: 70 + 12.60 = 82.60 → +0.40.
    name: 'no discount permission: no discount, none sent',
    form: { customer_id: 7, discount_type: 'percent', discount_value: 10, payment_method_id: 1 },
    canDiscount: false,
    lines: () => [entered(soap, 2, RETAIL)],
    lineAmounts: [70],
    lineTaxes: [12.6],
    subtotal: 70, taxAmount: 12.6, grandTotal: 82.6, autoRoundOff: 0.4,
    body: { discount_type: null, discount_value: null, bill_amount: 83 },
  },
  {
    name: 'export without payment of tax: tax 0; TCS sent as entered, outside the totals',
    form: {
      customer_id: 7, payment_method_id: 1, is_export: true, export_type: 'WOPAY', port_code: 'INMUN1', shipping_bill_no: 'SB-1',
      shipping_bill_date: '2026-12-15', tcs_section: '206C(1H)', tcs_rate: 0.1, tcs_amount: 0.04,
    },
    lines: () => [entered(soap, 1, RETAIL)],
    lineAmounts: [35],
    lineTaxes: [6.3],
    subtotal: 35, taxAmount: 0, grandTotal: 35, autoRoundOff: 0,
    body: {
      tax_amount: 0, bill_amount: 35, is_export: true, export_type: 'WOPAY', port_code: 'INMUN1', shipping_bill_no: 'SB-1',
      shipping_bill_date: '2026-12-15', tcs_section: '206C(1H)', tcs_rate: 0.1, tcs_amount: 0.04,
    },
  },
  {
    name: 'export fields are not sent for an invoice that is not an export',
    form: { customer_id: 7, payment_method_id: 1, is_export: false, export_type: 'WPAY', port_code: 'INMUN1' },
    lines: () => [entered(soap, 1, RETAIL)],
    lineAmounts: [35],
    lineTaxes: [6.3],
    subtotal: 35, taxAmount: 6.3, grandTotal: 41.3, autoRoundOff: -0.3,
    body: { is_export: false, export_type: null, port_code: null, shipping_bill_no: null, shipping_bill_date: null, bill_amount: 41 },
  },
  {
    // Pen 20.10 at 5 % exclusive: tax 1.005 rounds to 1.01; 21.11 → −0.11.
    name: 'a tax of 1.005 rounds up to 1.01',
    form: { customer_id: 7, payment_method_id: 1 },
    lines: () => [entered(pen, 1, RETAIL)],
    lineAmounts: [20.1],
    lineTaxes: [1.005],
    subtotal: 20.1, taxAmount: 1.01, grandTotal: 21.11, autoRoundOff: -0.11,
    body: { sales_value: 20.1, tax_amount: 1.01, round_off: -0.11, bill_amount: 21 },
  },
]

describe('invoices computed by hand', () => {
  it.each(cases)('$name', (c) => {
    const lines = c.lines()
    const base: InvoiceForm = { ...newInvoiceForm(TODAY, 1), ...c.form, items: lines }
    const canDiscount = c.canDiscount ?? true
    const totals = invoiceTotals(base, items, canDiscount)

    expect(lines.map((l) => lineAmount(l.quantity, l.unit_price))).toEqual(c.lineAmounts)
    lines.forEach((l, i) => expect(l.tax_amount).toBeCloseTo(c.lineTaxes[i], 6))
    expect(totals.subtotal).toBeCloseTo(c.subtotal, 6)
    expect(totals.taxAmount).toBeCloseTo(c.taxAmount, 6)
    expect(totals.grandTotal).toBeCloseTo(c.grandTotal, 6)
    expect(totals.autoRoundOff).toBe(c.autoRoundOff)

    const form = { ...base, round_off: c.typedRoundOff ?? totals.autoRoundOff }
    const net = netTotal(totals.grandTotal, form.round_off)
    const body = invoiceBody(form, { totals, net, canDiscount, salesOrderId: null, copiedFromId: null })
    expect(body).toMatchObject(c.body)
    expect(body.items).toEqual(lines.map((l) => ({
      item_id: l.item_id, unit_id: l.unit_id, quantity: l.quantity, unit_price: l.unit_price, conversion_rate: l.conversion_rate, tax_id: l.tax_id,
    })))
  })
})

describe('totals kept per line while lines are edited', () => {
  // Soap 2 × 40 (MRP) excl. 18 % = 14.40; Ghee 1 × 560 incl. 12 % = 60; Pen 3 × 20.10 excl. 5 % = 3.015.
  // Each row: the edit, then subtotal, tax amount, grand total and round-off worked out by hand.
  type Edit = { line: number; patch: Partial<Pick<InvoiceLine, 'quantity' | 'unit_price'>> } | null
  const steps: Array<[string, Edit, number, number, number, number]> = [
    // 80 + 560 + 60.30 = 700.30; tax 77.415 → 77.42; 700.30 + round2(17.415) = 717.72 → +0.28.
    ['as entered', null, 700.3, 77.42, 717.72, 0.28],
    // Soap 3 × 40 = 120, tax 21.60: 740.30; tax 84.615 → 84.62; 740.30 + 24.62 = 764.92 → +0.08.
    ['soap quantity 3', { line: 0, patch: { quantity: 3 } }, 740.3, 84.62, 764.92, 0.08],
    // Pen 3 × 19.99 = 59.97, tax 2.9985: 739.97; tax 84.5985 → 84.60; 739.97 + 24.60 = 764.57 → +0.43.
    ['pen rate 19.99', { line: 2, patch: { unit_price: 19.99 } }, 739.97, 84.6, 764.57, 0.43],
    // Ghee 2 × 560 = 1120, tax inside 120: 1299.97; tax 144.5985 → 144.60; 1299.97 + 24.60 = 1324.57 → +0.43.
    ['ghee quantity 2', { line: 1, patch: { quantity: 2 } }, 1299.97, 144.6, 1324.57, 0.43],
    // Back to soap 2: 1259.97; tax 137.3985 → 137.40; 1259.97 + 17.40 = 1277.37 → −0.37.
    ['soap quantity back to 2', { line: 0, patch: { quantity: 2 } }, 1259.97, 137.4, 1277.37, -0.37],
  ]

  it('each edit gives the hand-worked figures, to the bit the same as working out every line again', () => {
    const lines = useDocumentLines<InvoiceLine>()
    const form: InvoiceForm = { ...newInvoiceForm(TODAY, 1), items: lines.adopt([entered(soap, 2, null), entered(ghee, 1, null), entered(pen, 3, null)]) }
    const cache = lines.cache((l) => lineFigure(l, items))
    for (const [name, edit, subtotal, taxAmount, grandTotal, roundOff] of steps) {
      if (edit) {
        const line = form.items[edit.line]
        Object.assign(line, withLineTax({ ...line, ...edit.patch }, items.get(line.item_id!)))
        lines.touched(line)
      }
      const kept = invoiceTotalsOf(form.items.map((l) => cache.of(l)), form, true)
      expect(kept, name).toEqual(invoiceTotals(form, items, true))
      expect([kept.subtotal, kept.taxAmount, kept.grandTotal].map((v) => Math.round(v * 100)), name).toEqual([subtotal, taxAmount, grandTotal].map((v) => Math.round(v * 100)))
      expect(kept.autoRoundOff, name).toBe(roundOff)
    }
  })
})

describe('line defaults', () => {
  it.each<[string, ItemOption, number | null, number | undefined, Partial<InvoiceLine>]>([
    ['MRP without a category price', soap, null, undefined, { unit_id: 1, conversion_rate: 1, unit_price: 40, tax_id: 4 }],
    ['category price keeps the item tax when it names none', soap, RETAIL, undefined, { unit_price: 35, tax_id: 4 }],
    ['category price with its own tax', soap, WHOLESALE, undefined, { unit_price: 30, tax_id: 2 }],
    ['a box of 12 at MRP 40', soap, null, 2, { unit_id: 2, conversion_rate: 12, unit_price: 480 }],
    ['secondary unit from the item record', rice, null, 4, { unit_id: 4, conversion_rate: 25, unit_price: 1312.5 }],
  ])('%s', (_label, it, category, unit, expected) => {
    expect(entered(it, 1, category, unit)).toMatchObject(expected)
  })

  it('units lead with the default sales unit, then base, then the others; taxes with the own tax first', () => {
    expect(soap.units.map((u) => u.name)).toEqual(['PCS', 'BOX'])
    expect(soap.taxes.map((t) => t.id)).toEqual([4, 1, 2, 3, 5])
  })
})

describe('request bodies', () => {
  it('empty values are null: due date, remarks, fare 0, receipt 0, references', () => {
    const form = { ...newInvoiceForm(TODAY, 1), customer_id: 7, payment_method_id: 1, due_date: '', narration: '', reference_no: '', items: [entered(soap, 1, RETAIL)] }
    const totals = invoiceTotals(form, items, true)
    const body = invoiceBody(form, { totals, net: 41, canDiscount: true, salesOrderId: 4, copiedFromId: 9 })
    expect(body).toMatchObject({
      due_date: null, narration: null, fare: null, receipt_amount: null, reference_no: null, discount_type: null, discount_value: null,
      invoice_date: TODAY, warehouse_id: 1, dispatch_type: 'store_pickup', sales_order_id: 4, copied_from_id: 9,
    })
  })

  it('finalize sends the payment fields, each null when empty', () => {
    const form = { ...newInvoiceForm(TODAY, 1), payment_method_id: 5, reference_no: '', receipt_amount: 0 }
    expect(finalizeBody(form)).toEqual({
      payment_method_id: 5, is_cheque: false, bank_account_upi_id: null, reference_no: null, receipt_amount: null,
      receipt_payment_method_id: null, receipt_is_cheque: false, receipt_bank_account_upi_id: null, receipt_reference_no: null,
    })
  })
})

describe('loading and copying', () => {
  const stored = invoiceRecordSchema.parse({
    id: 31, invoice_number: 'INV/26-27/0031', status: 'ACTIVE', customer_id: null, customer_name: 'Ramesh', customer_phone: '9822012345',
    warehouse_id: 2, invoice_date: '2026-12-01', narration: 'Urgent', fare: 20, discount_type: 'flat', discount_value: 5,
    payment_method_id: 1, is_cheque: true, reference_no: 'CHQ 1', receipt_amount: 10, tcs_section: '206C(1H)', tcs_rate: '0.1', tcs_amount: 1,
    items: [{ item_id: 11, unit_id: 2, quantity: -2, unit_price: 480, conversion_rate: 12, tax_id: 4 }],
  })

  it('an edited walk-in invoice keeps the walk-in details; quantities are absolute', () => {
    const form = formFromInvoice(stored, TODAY)
    expect(form).toMatchObject({ customer_id: null, customer_name: 'Ramesh', customer_phone: '9822012345', warehouse_id: 2, invoice_date: '2026-12-01', fare: 20, tcs_rate: 0.1 })
    expect(form.items[0]).toMatchObject({ quantity: 2, unit_price: 480, conversion_rate: 12 })
  })

  it('a copy keeps header, payment method, discount, fare and lines; clears cheque, references, receipts and TCS', () => {
    const form = formFromCopy(stored, TODAY)
    expect(form).toMatchObject({
      invoice_date: TODAY, narration: 'Urgent', payment_method_id: 1, discount_type: 'flat', discount_value: 5, fare: 20,
      is_cheque: false, reference_no: null, receipt_amount: 0, tcs_section: null, tcs_rate: null, tcs_amount: null,
    })
    expect(form.items).toHaveLength(1)
  })
})
