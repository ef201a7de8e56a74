// Small catalogue for the POS tests.
import type { CartLine, PosItem, PosUnit } from './posTypes'

const pcs: PosUnit = { id: 1, name: 'Pcs', conversion_rate: 1, is_base: true }

export function item(over: Partial<PosItem> & Pick<PosItem, 'id' | 'name'>): PosItem {
  return {
    sku: null,
    barcode: null,
    units: [pcs],
    default_sales_unit_id: null,
    unit_id: 1,
    unit_name: 'Pcs',
    sale_price: 0,
    mrp: null,
    current_stock: 100,
    tax_id: null,
    tax_rate: null,
    is_tax_inclusive: false,
    category_id: null,
    company_id: null,
    is_pos_favourite: false,
    pos_price_warning: false,
    ...over,
  }
}

/** 100.00, MRP 110, 18 % on top. */
export const rice = item({ id: 11, name: 'Rice 1kg', sku: 'RICE1', barcode: '8901000000011', sale_price: 100, mrp: 110, tax_id: 5, tax_rate: 18, current_stock: 10 })
/** 118.00 with 18 % inside, MRP 125. */
export const soap = item({ id: 12, name: 'Soap Bar', sku: 'SOAP', sale_price: 118, mrp: 125, tax_id: 5, tax_rate: 18, is_tax_inclusive: true, current_stock: 5 })
/** Sold by the litre or by the box of 12; 5 % on top. */
export const oil = item({
  id: 13,
  name: 'Sunflower Oil',
  units: [
    { id: 1, name: 'Ltr', conversion_rate: 1, is_base: true },
    { id: 2, name: 'Box', conversion_rate: 12 },
  ],
  unit_name: 'Ltr',
  sale_price: 50,
  mrp: 55,
  tax_id: 2,
  tax_rate: 5,
  current_stock: 30,
})
/** Untaxed, no MRP. */
export const candy = item({ id: 14, name: 'Candy', sale_price: 10.25, current_stock: 2.9999 })

export function line(it: PosItem, qty: number, unitIndex = 0, unitPrice?: number): CartLine {
  const unit = it.units[unitIndex]
  const rate = unit.conversion_rate ?? 1
  return { item: it, qty, unitPrice: unitPrice ?? Math.round(it.sale_price * rate * 100) / 100, unit_id: unit.id, unit_name: unit.name, conversion_rate: rate }
}
