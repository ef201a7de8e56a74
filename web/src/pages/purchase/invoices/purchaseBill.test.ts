import { describe, expect, it } from 'vitest'
import { useDocumentLines } from '@pages/common/documents/useDocumentLines'
import {
  balanceLine, billLineFigure, billRequestBody, billTotals, billTotalsOf, changeLineItem, changeLineUnit, defaultPaymentMethod, fillFromCopy, fillFromOrder, lineFor, newBill,
  purchaseItemOptions, validateBill, withTax,
} from './purchaseBill'
import type { BillForm, BillLine, PurchaseItemOption, TaxOption } from './purchaseBill'

const TAXES: TaxOption[] = [
  { id: 1, name: 'GST 18', rate: 18 },
  { id: 2, name: 'GST 12', rate: 12 },
  { id: 3, name: 'GST 5', rate: 5 },
]

const line = (quantity: number, price: number, taxId: number | null, inclusive: boolean, itemId: number | null = 7): BillLine =>
  withTax({ item_id: itemId, unit_id: 1, quantity, unit_price: price, conversion_rate: 1, tax_id: taxId, tax_rate: null, tax_amount: 0, is_tax_inclusive: inclusive }, TAXES)

const UNITS = [{ id: 1, name: 'Pieces', short_name: 'PCS' }, { id: 2, name: 'Box', short_name: 'BOX' }, { id: 3, name: 'Dozen', short_name: 'DOZ' }]
const purchaseItemOption = (raw: Record<string, unknown>, taxes: TaxOption[]): PurchaseItemOption => purchaseItemOptions([raw], UNITS, taxes.map((t) => ({ ...t })))[0]

const bill = (patch: Partial<BillForm>): BillForm => ({ ...newBill('2026-12-16', 1), vendor_id: 40, payment_method_id: 3, ...patch })

describe('purchase totals, worked by hand', () => {
  // subtotal = Σ q × rate; tax = Σ line taxes; grand = subtotal + exclusive taxes + fare;
  // auto round-off = (round(grand) − grand) rounded to the paisa; net = grand + round-off.
  it.each<[string, Partial<BillForm>, { subtotal: number; taxAmount: number; grandTotal: number; autoRoundOff: number; net: number }, number, number | null]>([
    // 2 × 100 at 18 % on top = 36; 200 + 36 + 50 fare = 286, nothing to round.
    ['two exclusive lines and a fare', { items: [line(1, 100, 1, false), line(1, 100, 1, false)], fare: 50 }, { subtotal: 200, taxAmount: 36, grandTotal: 286, autoRoundOff: 0, net: 286 }, 0, null],
    // 118 − 118 ÷ 1.18 = 18 is inside the line; nothing is added.
    ['one inclusive line', { items: [line(1, 118, 1, true)] }, { subtotal: 118, taxAmount: 18, grandTotal: 118, autoRoundOff: 0, net: 118 }, 0, null],
    // 2 × 59 = 118 inclusive at 18 % (tax 18 inside); 3 × 33.33 = 99.99 exclusive at 12 % (tax 11.9988 on top);
    // subtotal 217.99, tax 29.9988, grand 217.99 + 11.9988 + 25.50 = 255.4888, round-off −0.49, net 255.00.
    ['mixed lines with a fare', { items: [line(2, 59, 1, true), line(3, 33.33, 2, false)], fare: 25.5 }, { subtotal: 217.99, taxAmount: 29.9988, grandTotal: 255.4888, autoRoundOff: -0.49, net: 255 }, -0.49, null],
    // A typed round-off of +0.51 on the same bill: 255.4888 + 0.51 = 255.9988 → 256.00.
    ['a typed round-off', { items: [line(2, 59, 1, true), line(3, 33.33, 2, false)], fare: 25.5 }, { subtotal: 217.99, taxAmount: 29.9988, grandTotal: 255.4888, autoRoundOff: -0.49, net: 256 }, 0.51, null],
    // 10 × 30 without a tax, 12.5 fare: 312.50, round-off +0.50 (round half up), net 313.
    ['a line without tax and half a rupee', { items: [line(10, 30, null, false)], fare: 12.5 }, { subtotal: 300, taxAmount: 0, grandTotal: 312.5, autoRoundOff: 0.5, net: 313 }, 0.5, null],
    // 4 × 24.75 = 99 at 5 % on top = 4.95; grand 103.95, round-off +0.05, net 104; paid 100 leaves 4 due.
    ['an amount paid below the net', { items: [line(4, 24.75, 3, false)], receipt_amount: 100 }, { subtotal: 99, taxAmount: 4.95, grandTotal: 103.95, autoRoundOff: 0.05, net: 104 }, 0.05, 4],
  ])('%s', (_name, patch, expected, roundOff, balance) => {
    const form = bill({ ...patch, round_off: roundOff })
    const t = billTotals(form)
    expect(t.subtotal).toBeCloseTo(expected.subtotal, 9)
    expect(t.taxAmount).toBeCloseTo(expected.taxAmount, 9)
    expect(t.grandTotal).toBeCloseTo(expected.grandTotal, 9)
    expect(t.autoRoundOff).toBe(expected.autoRoundOff)
    expect(t.netTotal).toBe(expected.net)
    expect(t.balance).toBe(balance)
  })

  it('TDS and TCS are sent as entered and leave the totals alone', () => {
    const plain = bill({ items: [line(1, 100, 1, false)] })
    const withTds = { ...plain, tds_section: '194Q', tds_rate: 0.1, tds_amount: 0.12, tcs_rate: 1, tcs_amount: 1.18 }
    expect(billTotals(withTds)).toEqual(billTotals(plain))
    expect(billRequestBody(withTds, billTotals(withTds))).toMatchObject({ tds_section: '194Q', tds_rate: 0.1, tds_amount: 0.12, tcs_rate: 1, tcs_amount: 1.18, bill_amount: 118 })
  })

  it.each<[number | null, string, number] | [number | null, null, null]>([
    [286 - 300, 'Overpaid', 14],
    [4, 'Balance Due', 4],
    [0, null, null],
    [null, null, null],
  ])('balance %s reads %s %s', (balance, label, amount) => {
    expect(balanceLine(balance)).toEqual(label === null ? null : { label, amount })
  })
})

describe('totals kept per line while lines are edited', () => {
  // 2 × 59 incl. 18 % (18 inside), 3 × 33.33 excl. 12 % (11.9988 on top), a line without an item, fare 25.50.
  // Each row: the edit, then subtotal, tax amount, grand total and round-off worked out by hand.
  const steps: Array<[string, { line: number; patch: Partial<BillLine> } | null, number, number, number, number]> = [
    ['as entered', null, 217.99, 29.9988, 255.4888, -0.49],
    // 4 × 33.33 = 133.32, tax 15.9984: 251.32; tax 33.9984; 251.32 + 15.9984 + 25.50 = 292.8184 → +0.18.
    ['second line quantity 4', { line: 1, patch: { quantity: 4 } }, 251.32, 33.9984, 292.8184, 0.18],
    // 2 × 60 = 120, tax inside 120 − 120 ÷ 1.18 = 18.305084…: 253.32; tax 34.303484…; 253.32 + 15.9984 + 25.50 = 294.8184 → +0.18.
    ['first line rate 60', { line: 0, patch: { unit_price: 60 } }, 253.32, 120 - 120 / 1.18 + 15.9984, 294.8184, 0.18],
    // The line without an item stays out of the totals however it is edited.
    ['the line without an item at 1,000 × 10', { line: 2, patch: { quantity: 1000 } }, 253.32, 120 - 120 / 1.18 + 15.9984, 294.8184, 0.18],
  ]

  it('each edit gives the hand-worked figures, to the bit the same as working out every line again', () => {
    const lines = useDocumentLines<BillLine>()
    const form = bill({ items: lines.adopt([line(2, 59, 1, true), line(3, 33.33, 2, false), line(5, 10, null, false, null)]), fare: 25.5 })
    const figures = lines.cache(billLineFigure)
    for (const [name, edit, subtotal, taxAmount, grandTotal, roundOff] of steps) {
      if (edit) {
        const l = form.items[edit.line]
        Object.assign(l, withTax({ ...l, ...edit.patch }, TAXES))
        lines.touched(l)
      }
      const kept = billTotalsOf(form.items.map((l) => figures.of(l)), form)
      expect(kept, name).toEqual(billTotals(form))
      expect(kept.subtotal, name).toBeCloseTo(subtotal, 9)
      expect(kept.taxAmount, name).toBeCloseTo(taxAmount, 9)
      expect(kept.grandTotal, name).toBeCloseTo(grandTotal, 9)
      expect(kept.autoRoundOff, name).toBe(roundOff)
    }
  })
})

describe('request body', () => {
  it('sends the mixed bill to the paisa and drops lines without an item', () => {
    const form = bill({
      items: [line(2, 59, 1, true), line(3, 33.33, 2, false), line(1, 5, null, false, null)],
      fare: 25.5, round_off: -0.49, receipt_amount: 0, due_date: '2026-12-31', email: ' ', narration: ' Diwali stock ', po_number: 'PO-77',
      is_cheque: true, tds_section: '', tds_rate: null,
    })
    expect(billRequestBody(form, billTotals(form))).toEqual({
      vendor_id: 40, warehouse_id: 1, invoice_date: '2026-12-16', due_date: '2026-12-31', email: null, narration: 'Diwali stock',
      purchase_value: 217.99, fare: 25.5, round_off: -0.49, tax_amount: 30, bill_amount: 255, receipt_amount: null,
      payment_method_id: 3, is_cheque: true, bank_account_upi_id: null, po_number: 'PO-77', purchase_order_id: null, copied_from_id: null,
      tds_section: null, tds_rate: null, tds_amount: null, tcs_rate: null, tcs_amount: null,
      items: [
        { item_id: 7, unit_id: 1, quantity: 2, unit_price: 59, conversion_rate: 1, tax_id: 1 },
        { item_id: 7, unit_id: 1, quantity: 3, unit_price: 33.33, conversion_rate: 1, tax_id: 2 },
      ],
    })
  })

  it('a fare of 0 and no amount paid go as null', () => {
    const form = bill({ items: [line(1, 100, null, false)], fare: 0, receipt_amount: 0 })
    expect(billRequestBody(form, billTotals(form))).toMatchObject({ fare: null, receipt_amount: null, bill_amount: 100, tax_amount: 0 })
  })
})

describe('validation', () => {
  it.each<[string, Partial<BillForm>, Record<string, string>]>([
    ['a complete bill', { items: [line(1, 10, 1, false)] }, {}],
    ['an empty bill', { vendor_id: null, warehouse_id: null, invoice_date: '', payment_method_id: null }, {
      vendor_id: 'Vendor is required', warehouse_id: 'Warehouse is required', invoice_date: 'Invoice date is required',
      payment_method_id: 'Payment method is required', items: 'At least one item is required',
    }],
    ['only a line without an item', { items: [line(1, 10, 1, false, null)] }, { items: 'At least one item is required' }],
    ['a bad line', { items: [{ ...line(0.005, -1, 1, false), unit_id: null }] }, {
      'items.0.unit_id': 'Unit is required', 'items.0.quantity': 'Quantity must be greater than 0', 'items.0.unit_price': 'Unit price must be positive',
    }],
    ['a line beyond any purchase', { items: [line(2_000_000, 20_000_000, 1, false)] }, {
      'items.0.quantity': 'Quantity may not be more than 10,00,000', 'items.0.unit_price': 'Rate may not be more than Rs 1,00,00,000',
    }],
    ['a due date before the bill date', { items: [line(1, 10, 1, false)], due_date: '2026-12-15' }, { due_date: 'Due date must be after or equal to invoice date' }],
    ['a negative fare', { items: [line(1, 10, 1, false)], fare: -5 }, { fare: 'Amount must not be negative' }],
  ])('%s', (_name, patch, expected) => {
    expect(validateBill(bill(patch))).toEqual(expected)
  })
})

describe('items on the purchase side', () => {
  const raw = {
    id: 7, name: 'Gel Pen', sku: 'GP', is_active: true, tax_id: 2, is_tax_inclusive: false, purchase_price: null, mrp: 40, default_purchase_unit_id: 3,
    units: [{ unit_id: 1, name: 'PCS', conversion_rate: 1, is_base: true }, { unit_id: 2, name: 'BOX', conversion_rate: 10 }, { unit_id: 3, name: 'DOZ', conversion_rate: 12 }],
  }

  it('puts the default purchase unit first, then the base, and keeps only the own tax', () => {
    const item = purchaseItemOption(raw, TAXES)
    expect(item.units.map((u) => u.unit_id)).toEqual([3, 1, 2])
    expect(item.taxes.map((t) => t.id)).toEqual([2])
    expect(purchaseItemOption({ ...raw, tax_id: null }, TAXES).taxes.map((t) => t.id)).toEqual([1, 2, 3])
  })

  it('an item without a unit list offers its base unit then its secondary unit', () => {
    const item = purchaseItemOption({ id: 8, name: 'Rice', unit_id: 5, secondary_unit_id: 6, conversion_rate: 25 }, TAXES)
    expect(item.units).toEqual([{ unit_id: 5, name: 'Unit 5', conversion_rate: 1 }, { unit_id: 6, name: 'Unit 6', conversion_rate: 25 }])
  })

  it('without a purchase price an MRP of 40 in a unit of 12 gives the rate 480; a unit change rescales', () => {
    const item = purchaseItemOption(raw, TAXES)
    const first = lineFor(item)
    expect(first).toMatchObject({ unit_id: 3, conversion_rate: 12, unit_price: 480, tax_id: 2, tax_rate: 12 })
    expect(first.tax_amount).toBeCloseTo(57.6, 9)
    // 480 ÷ 12 = 40 per piece, × 10 = 400 a box.
    expect(changeLineUnit(first, item, 2)).toMatchObject({ unit_id: 2, conversion_rate: 10, unit_price: 400 })
  })

  it('changing the item keeps the rate unless the new item has a purchase price', () => {
    const pen = purchaseItemOption(raw, TAXES)
    const ink = purchaseItemOption({ ...raw, id: 9, purchase_price: 2.5, default_purchase_unit_id: 2 }, TAXES)
    const noPrice = purchaseItemOption({ ...raw, id: 10, mrp: null, default_purchase_unit_id: 1 }, TAXES)
    const start = { ...lineFor(pen), quantity: 3 }
    expect(changeLineItem(start, ink)).toMatchObject({ item_id: 9, unit_id: 2, unit_price: 25, quantity: 3 })
    expect(changeLineItem(start, noPrice)).toMatchObject({ item_id: 10, unit_id: 1, unit_price: 480 })
  })
})

describe('filling the form', () => {
  const items = new Map<number, PurchaseItemOption>([[7, purchaseItemOption({ id: 7, name: 'Pen', tax_id: 1, units: [{ unit_id: 1, conversion_rate: 1, is_base: true }] }, TAXES)]])
  const stored = [{ item_id: 7, unit_id: 1, quantity: -2, unit_price: 59, conversion_rate: 1, tax_id: 1, tax_rate: 18 }]

  it('a purchase order brings supplier, warehouse, payment, due date and lines, and clears the UPI account', () => {
    const form = fillFromOrder(bill({ bank_account_upi_id: 9 }), { id: 12, vendor_id: 41, warehouse_id: 2, payment_method_id: 5, is_cheque: true, expected_date: '2026-12-20', items: stored }, items)
    expect(form).toMatchObject({ vendor_id: 41, warehouse_id: 2, payment_method_id: 5, is_cheque: true, bank_account_upi_id: null, due_date: '2026-12-20', purchase_order_id: 12 })
    expect(form.items[0]).toMatchObject({ quantity: 2, tax_rate: 18 })
    expect(form.items[0].tax_amount).toBeCloseTo(21.24, 9)
  })

  it('a copy clears the amount paid, cheque flag, TDS and TCS and remembers its source', () => {
    const form = fillFromCopy(bill({ receipt_amount: 50, is_cheque: true, tds_rate: 1 }), {
      id: 30, vendor_id: 41, warehouse_id: 2, invoice_date: '2026-11-01', narration: 'n', fare: 10, payment_method_id: 4, po_number: 'X', items: stored,
      receipt_amount: 100, tds_rate: 0.1, copied_from_id: 30,
    }, items)
    expect(form).toMatchObject({
      vendor_id: 41, invoice_date: '2026-11-01', fare: 10, payment_method_id: 4, po_number: 'X', receipt_amount: 0, is_cheque: false,
      tds_rate: null, tcs_amount: null, copied_from_id: 30,
    })
  })

  it('the default payment method for purchases', () => {
    const methods = [
      { id: 1, name: 'Cash', is_active: true, default_contexts: ['sales_invoice'] },
      { id: 2, name: 'Bank', is_active: false, default_contexts: ['purchase_invoice'] },
      { id: 3, name: 'HDFC', is_active: true, default_contexts: ['purchase_invoice'] },
    ]
    expect(defaultPaymentMethod(methods, 'purchase_invoice')?.id).toBe(3)
    expect(defaultPaymentMethod(methods.slice(0, 2), 'purchase_invoice')?.id).toBe(1)
  })
})
