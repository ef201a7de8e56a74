import { stmt, type Db } from './db.js';
import type { JsonObject } from '../http/context.js';
import { invalid } from '../http/errors.js';

export interface StockRow {
  item_id: number;
  warehouse_id: number;
  current_stock: number;
  threshold_qty: number | null;
}

export function stockOf(db: Db, tenantId: number, warehouseId: number, itemId: number): StockRow {
  const row = stmt(db, 'SELECT item_id, warehouse_id, current_stock, threshold_qty FROM stock WHERE tenant_id = ? AND warehouse_id = ? AND item_id = ?')
    .get(tenantId, warehouseId, itemId) as StockRow | undefined;
  return row ?? { item_id: itemId, warehouse_id: warehouseId, current_stock: 0, threshold_qty: null };
}

export function warehouseStock(db: Db, tenantId: number, warehouseId: number): StockRow[] {
  return stmt(db, 'SELECT item_id, warehouse_id, current_stock, threshold_qty FROM stock WHERE tenant_id = ? AND warehouse_id = ? ORDER BY item_id')
    .all(tenantId, warehouseId) as StockRow[];
}

export function setStock(db: Db, tenantId: number, warehouseId: number, itemId: number, current: number, threshold: number | null): void {
  stmt(db, 
    `INSERT INTO stock (tenant_id, warehouse_id, item_id, current_stock, threshold_qty) VALUES (?, ?, ?, ?, ?)
     ON CONFLICT (tenant_id, warehouse_id, item_id) DO UPDATE SET current_stock = excluded.current_stock, threshold_qty = excluded.threshold_qty`,
  ).run(tenantId, warehouseId, itemId, current, threshold);
}

/** Base-unit quantity per item of a document's lines. */
function baseQuantities(lines: JsonObject[]): Map<number, number> {
  const out = new Map<number, number>();
  for (const l of lines) {
    const id = Number(l.item_id);
    out.set(id, (out.get(id) ?? 0) + Number(l.quantity) * Number(l.conversion_rate ?? 1));
  }
  return out;
}

/** Refuses a sale that would take stock below zero (unless negative stock is allowed). */
export function checkStock(db: Db, tenantId: number, warehouseId: number, lines: JsonObject[], allowNegative: boolean): void {
  if (allowNegative) return;
  const errors: Record<string, string[]> = {};
  for (const [itemId, qty] of baseQuantities(lines)) {
    const have = stockOf(db, tenantId, warehouseId, itemId).current_stock;
    if (qty > have + 1e-9) {
      const i = lines.findIndex((l) => Number(l.item_id) === itemId);
      const name = String(lines[i].item_name ?? `Item ${itemId}`);
      errors[`items.${i}.quantity`] = [`Insufficient stock for ${name}: available ${have}, requested ${qty}.`];
    }
  }
  if (Object.keys(errors).length) throw invalid(errors);
}

/** Moves stock by the lines: sign −1 for a sale, +1 for a purchase or a reversed sale. */
export function moveStock(db: Db, tenantId: number, warehouseId: number, lines: JsonObject[], sign: 1 | -1): void {
  for (const [itemId, qty] of baseQuantities(lines)) {
    const row = stockOf(db, tenantId, warehouseId, itemId);
    setStock(db, tenantId, warehouseId, itemId, Math.round((row.current_stock + sign * qty) * 1000) / 1000, row.threshold_qty);
  }
}
