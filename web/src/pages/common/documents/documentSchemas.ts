import { z } from 'zod'

// What the service answers to the document forms (sales invoice, purchase bill). Lenient on the
// members a form can do without (an odd value becomes null), strict on the ids it cannot.

/** A number, a numeric string, or null; anything else (and NaN) becomes null. */
export const numberOrNull = z
  .union([z.number(), z.string(), z.null(), z.undefined()])
  .transform((v) => {
    if (v === null || v === undefined || v === '') return null
    const n = typeof v === 'number' ? v : Number(v)
    return Number.isFinite(n) ? n : null
  })
  .catch(null)

export const id = z.union([z.number(), z.string().regex(/^\d+$/).transform(Number)])
export const idOrNull = z.union([id, z.null(), z.undefined()]).transform((v) => v ?? null).catch(null)
export const textOrNull = z.union([z.string(), z.number()]).nullish().transform((v) => (v === null || v === undefined ? null : String(v))).catch(null)
export const text = textOrNull.transform((v) => v ?? '')
export const flag = z.unknown().optional().transform((v) => v === true || v === 1 || v === '1' || v === 'true')

export const taxSchema = z.looseObject({ id, name: text, rate: numberOrNull.transform((v) => v ?? 0) })
export type TaxRecord = z.infer<typeof taxSchema>

export const unitSchema = z.looseObject({ id, name: text, short_name: textOrNull })
export type UnitRecord = z.infer<typeof unitSchema>

export const itemUnitSchema = z.looseObject({
  unit_id: idOrNull,
  id: idOrNull,
  name: textOrNull,
  conversion_rate: numberOrNull,
  is_base: flag,
})

export const itemPriceSchema = z.looseObject({
  price_category_id: id,
  sale_price: numberOrNull.transform((v) => v ?? 0),
  tax_id: idOrNull,
})

/** An item as the items list (and the barcode look-up) answers it. */
export const itemRecordSchema = z.looseObject({
  id,
  name: text,
  sku: textOrNull,
  barcode: textOrNull,
  hsn_code: textOrNull,
  is_active: z.unknown().optional().transform((v) => v !== false && v !== 0),
  company_name: textOrNull,
  category_name: textOrNull,
  units: z.array(itemUnitSchema).nullish().catch(null),
  unit_id: idOrNull,
  base_unit_id: idOrNull,
  unit_name: textOrNull,
  secondary_unit_id: idOrNull,
  conversion_rate: numberOrNull,
  default_sales_unit_id: idOrNull,
  default_purchase_unit_id: idOrNull,
  tax_id: idOrNull,
  prices: z.array(itemPriceSchema).nullish().transform((v) => v ?? []).catch([]),
  is_tax_inclusive: flag,
  purchase_price: numberOrNull,
  mrp: numberOrNull,
})
export type ItemRecord = z.infer<typeof itemRecordSchema>

/** GET master/items/options: what the item options need of it. */
export const itemOptionsSchema = z.looseObject({
  units: z.array(unitSchema).catch([]),
  taxes: z.array(taxSchema).catch([]),
})

export const paymentMethodSchema = z.looseObject({
  id,
  name: text,
  type: text,
  is_active: z.unknown().optional().transform((v) => v !== false && v !== 0),
  default_contexts: z.array(z.string()).nullish().transform((v) => v ?? []).catch([]),
  label: textOrNull,
  upi_id: textOrNull,
  has_cheque_facility: flag,
  account_number: textOrNull,
})
export type PaymentMethod = z.infer<typeof paymentMethodSchema>

export const partyOptionSchema = z.looseObject({ id, name: text, state_code: textOrNull })
export const warehouseOptionSchema = z.looseObject({ id, name: text })

/** GET of one party: what a form shows beside it. */
export const partyContextSchema = z.looseObject({
  id,
  name: text,
  price_category_id: idOrNull,
  price_category_name: textOrNull,
  balance: numberOrNull,
  credit_limit: numberOrNull,
  state_code: textOrNull,
})
export type PartyContext = z.infer<typeof partyContextSchema>

/** Stock of one item in one warehouse. */
export const stockFactsSchema = z.looseObject({
  current_stock: numberOrNull.transform((v) => v ?? 0),
  threshold_qty: numberOrNull,
})
export type StockFacts = z.infer<typeof stockFactsSchema>

export const stockLevelsSchema = z.array(z.looseObject({ item_id: id })).catch([])

/** A warehouse's stock list with each item's figures, for many lines at once. */
export const stockLevelRowsSchema = z.array(z.looseObject({ item_id: id, current_stock: numberOrNull.transform((v) => v ?? 0), threshold_qty: numberOrNull.optional().transform((v) => v ?? null) })).catch([])

/** A stored document line (invoice, order, copy data). */
export const documentLineSchema = z.looseObject({
  item_id: idOrNull,
  unit_id: idOrNull,
  quantity: numberOrNull,
  unit_price: numberOrNull,
  conversion_rate: numberOrNull,
  tax_id: idOrNull,
})
export type DocumentLine = z.infer<typeof documentLineSchema>
