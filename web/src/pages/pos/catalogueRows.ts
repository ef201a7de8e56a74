// The POS catalogue built from item records (the items list's rows, as the local store or the
// browser's cache keeps them) and brought up to date with the changes read since the last opening.
import { isRecord } from '@shell/isRecord'
import { toItem } from './posOptions'
import type { PosItem } from './posTypes'

const num = (v: unknown): number | null => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : Number.NaN
  return Number.isFinite(n) ? n : null
}

const off = (v: unknown): boolean => v === false || v === 0 || v === '0'

/**
 * The card of one item record, priced in the POS price category; null when the record is deleted,
 * inactive, kept off the POS or has no numeric id. Stock is the warehouse's, set apart.
 */
export function posItemOf(record: unknown, primaryCategoryId: number | null): PosItem | null {
  if (!isRecord(record) || typeof record.id !== 'number' || !Number.isInteger(record.id)) return null
  if ((record.deleted_at ?? null) !== null) return null
  if (off(record.is_active) || off(record.is_available_on_pos)) return null
  const prices = Array.isArray(record.prices) ? record.prices.filter(isRecord) : []
  const price = primaryCategoryId === null ? undefined : prices.find((p) => num(p.price_category_id) === primaryCategoryId)
  const salePrice = price ? num(price.sale_price) : null
  return toItem({
    ...record,
    sale_price: salePrice ?? num(record.mrp) ?? 0,
    current_stock: 0,
    category_id: record.item_category_id ?? record.category_id,
    company_id: record.item_company_id ?? record.company_id,
    pos_price_warning: salePrice === null,
  })
}

/** The members of an item record the catalogue reads; a browser keeps only these. */
const KEPT = [
  'id', 'updated_at', 'deleted_at', 'name', 'sku', 'barcode', 'units', 'default_sales_unit_id', 'unit_id', 'unit_name', 'prices', 'mrp',
  'tax_id', 'tax_rate', 'is_tax_inclusive', 'item_category_id', 'item_company_id', 'category_id', 'company_id', 'is_pos_favourite',
  'is_active', 'is_available_on_pos',
] as const

export function slimRecord(record: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {}
  for (const key of KEPT) if (key in record) out[key] = record[key]
  return out
}

/**
 * Applies changed records, in the order read (a later version of an id wins), then the ids the
 * server deleted. A change that takes an item off the POS removes it.
 */
export function applyChanges(byId: Map<number, PosItem>, changed: readonly unknown[], deletedIds: readonly number[], primaryCategoryId: number | null): void {
  for (const record of changed) {
    if (!isRecord(record) || typeof record.id !== 'number' || !Number.isInteger(record.id)) continue
    const item = posItemOf(record, primaryCategoryId)
    if (item) byId.set(item.id, item)
    else byId.delete(record.id)
  }
  for (const id of deletedIds) byId.delete(id)
}

/** The grid's order: by id, as the options answer lists items. */
export function inCatalogueOrder(byId: ReadonlyMap<number, PosItem>): PosItem[] {
  return [...byId.values()].sort((a, b) => a.id - b.id)
}
