import type { JsonObject } from '../http/context.js';
import { gstDocument, type GstDocument } from '../gst/breakdown.js';
import { paisa, rupees } from '../gst/paisa.js';
import type { Report } from './builders.js';

/** How stock is valued, named on both reports. */
export const VALUATION_METHOD = 'Weighted average cost per item and warehouse (periodic): opening stock at the average cost of earlier purchases, closing stock at the average of opening stock and the period\'s purchases; cost excludes GST';

export interface StockInputs {
  /** Current stock per warehouse and item, in base units. */
  stock: Array<{ warehouse_id: number; item_id: number; current_stock: number }>;
  items: Map<number, JsonObject>;
  warehouses: Map<number, JsonObject>;
  salesInvoices: JsonObject[];
  purchaseInvoices: JsonObject[];
  homeState: string;
}

const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const booked = (d: JsonObject): boolean => d.status !== 'draft' && d.status !== 'cancelled';
/** Quantities in thousandths of a base unit, so that sums are exact. */
const milli = (q: unknown): number => Math.round(Number(q) * 1000) || 0;

interface Movement {
  key: string;
  day: string;
  qty: number;
  value: number;
}

/** Base-unit quantity and cost (taxable value, in paise) of each line of a booked document. */
function movements(docs: JsonObject[], homeState: string, dateField: string): Movement[] {
  const out: Movement[] = [];
  for (const d of docs.filter(booked)) {
    const day = text(d[dateField] ?? d.invoice_date).slice(0, 10);
    const items = (Array.isArray(d.items) ? d.items : []) as JsonObject[];
    const g: GstDocument = gstDocument(d, homeState, homeState);
    items.forEach((l, i) => out.push({ key: `${Number(d.warehouse_id)}|${Number(l.item_id)}`, day, qty: milli(Number(l.quantity) * Number(l.conversion_rate ?? 1)), value: g.lines[i]?.taxable ?? 0 }));
  }
  return out;
}

/** An item's own purchase price per base unit, without tax, for stock bought before any bill on record. */
function listCost(item: JsonObject | undefined): number {
  const price = paisa(item?.purchase_price);
  const rate = Number(item?.tax_rate) || 0;
  return item?.is_tax_inclusive === true && rate ? (price * 100) / (100 + rate) : price;
}

export interface StockValuation extends Report<JsonObject> {
  opening: number;
  purchases: number;
  closing: number;
}

/**
 * Stock valuation for a period. The current quantity is rolled back over later bills and sales to
 * the period's end, and over the period's own to its start. Values are in paise, each row rounded once.
 */
export function stockValuation(inp: StockInputs, from?: string | null, to?: string | null): StockValuation {
  const bought = movements(inp.purchaseInvoices, inp.homeState, 'bill_date');
  const sold = movements(inp.salesInvoices, inp.homeState, 'invoice_date');
  const keys = new Set(inp.stock.map((s) => `${s.warehouse_id}|${s.item_id}`));
  for (const m of [...bought, ...sold]) keys.add(m.key);
  const byKey = (list: Movement[]): Map<string, Movement[]> => {
    const m = new Map<string, Movement[]>();
    for (const x of list) {
      const at = m.get(x.key);
      if (at) at.push(x);
      else m.set(x.key, [x]);
    }
    return m;
  };
  const boughtBy = byKey(bought);
  const soldBy = byKey(sold);
  const current = new Map(inp.stock.map((s) => [`${s.warehouse_id}|${s.item_id}`, milli(s.current_stock)]));
  const after = (day: string): boolean => !!to && day > to;
  const before = (day: string): boolean => !!from && day < from;
  const during = (day: string): boolean => !after(day) && !before(day);
  const rows: JsonObject[] = [];
  let opening = 0;
  let purchases = 0;
  let closing = 0;
  for (const key of [...keys]) {
    const [wid, iid] = key.split('|').map(Number);
    const mine = (list: Map<string, Movement[]>, when: (d: string) => boolean): { qty: number; value: number } =>
      (list.get(key) ?? []).filter((m) => when(m.day)).reduce((s, m) => ({ qty: s.qty + m.qty, value: s.value + m.value }), { qty: 0, value: 0 });
    const later = { in: mine(boughtBy, after), out: mine(soldBy, after) };
    const period = { in: mine(boughtBy, during), out: mine(soldBy, during) };
    const earlier = mine(boughtBy, before);
    const closingQty = (current.get(key) ?? 0) - later.in.qty + later.out.qty;
    const openingQty = closingQty - period.in.qty + period.out.qty;
    const item = inp.items.get(iid);
    // Cost per thousandth of a unit, kept as a fraction (value / quantity) until the row is rounded.
    const openCost: [number, number] = earlier.qty > 0 ? [earlier.value, earlier.qty] : [listCost(item), 1000];
    const openingValue = Math.round((openingQty * openCost[0]) / openCost[1]);
    const pool = openingQty + period.in.qty;
    const avg: [number, number] = pool > 0 ? [openingValue + period.in.value, pool] : openCost;
    const closingValue = Math.round((closingQty * avg[0]) / avg[1]);
    if (openingQty === 0 && closingQty === 0 && period.in.qty === 0 && period.out.qty === 0) continue;
    opening += openingValue;
    purchases += period.in.value;
    closing += closingValue;
    rows.push({
      warehouse_id: wid, warehouse_name: text(inp.warehouses.get(wid)?.name) || null, item_id: iid, item_name: text(item?.name) || null, sku: text(item?.sku) || null,
      opening_qty: openingQty / 1000, opening_value: rupees(openingValue), purchased_qty: period.in.qty / 1000, purchase_value: rupees(period.in.value),
      sold_qty: period.out.qty / 1000, closing_qty: closingQty / 1000, average_cost: rupees(Math.round((avg[0] * 1000) / avg[1])), closing_value: rupees(closingValue),
      cost_of_goods_sold: rupees(openingValue + period.in.value - closingValue),
    });
  }
  rows.sort((a, b) => String(a.warehouse_name).localeCompare(String(b.warehouse_name)) || String(a.item_name).localeCompare(String(b.item_name)));
  return {
    rows,
    totals: { warehouse_name: 'Total', opening_value: rupees(opening), purchase_value: rupees(purchases), closing_value: rupees(closing), cost_of_goods_sold: rupees(opening + purchases - closing) },
    extra: { valuation_method: VALUATION_METHOD },
    opening, purchases, closing,
  };
}
