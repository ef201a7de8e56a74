import type { JsonObject } from '../http/context.js';
import { invalid } from '../http/errors.js';
import { invoiceTotals, lineTax, posInvoiceTotals, round2, type Totals } from '../totals.js';

export interface InvoiceLineInput {
  item_id: number;
  unit_id: number;
  quantity: number;
  unit_price: number;
  tax_id?: number | null;
}

export interface ComposeRefs {
  item(id: number): JsonObject | null;
  tax(id: number): JsonObject | null;
}

const num = (v: unknown): number => (v === null || v === undefined || v === '' ? NaN : Number(v));

/** Validates request lines and turns them into stored lines with names, units, rates and taxes. */
export function composeLines(raw: unknown, refs: ComposeRefs): JsonObject[] {
  if (!Array.isArray(raw) || raw.length === 0) throw invalid({ items: ['At least one item is required.'] });
  const errors: Record<string, string[]> = {};
  const lines = raw.map((r, i) => {
    const row = (r ?? {}) as JsonObject;
    const item = refs.item(num(row.item_id));
    const quantity = Math.abs(num(row.quantity));
    const price = num(row.unit_price);
    if (!item) errors[`items.${i}.item_id`] = ['Item is required.'];
    if (!(quantity >= 0.001)) errors[`items.${i}.quantity`] = ['Quantity must be greater than 0.'];
    if (!(price >= 0)) errors[`items.${i}.unit_price`] = ['Unit price must be positive.'];
    if (!item) return {};
    const units = (item.units as JsonObject[]) ?? [];
    const unit = units.find((u) => u.unit_id === num(row.unit_id)) ?? units.find((u) => u.is_base) ?? null;
    if (!unit) errors[`items.${i}.unit_id`] = ['Unit is required.'];
    const tax = refs.tax(num(row.tax_id ?? item.tax_id));
    const rate = tax ? Number(tax.rate) : 0;
    const inclusive = item.is_tax_inclusive === true;
    const line = { quantity, unit_price: round2(price), tax_rate: rate, is_tax_inclusive: inclusive };
    return {
      item_id: item.id, item_name: item.name, sku: item.sku, hsn_code: item.hsn_code ?? null,
      unit_id: unit?.unit_id ?? null, unit_name: unit?.name ?? null, conversion_rate: Number(unit?.conversion_rate ?? 1),
      quantity, unit_price: round2(price), mrp: item.mrp ?? null, tax_id: tax?.id ?? null, tax_rate: rate,
      is_tax_inclusive: inclusive, tax_amount: round2(lineTax(line)), amount: round2(quantity * price),
    } as JsonObject;
  });
  if (Object.keys(errors).length) throw invalid(errors);
  return lines;
}

export function totalsOf(lines: JsonObject[], body: JsonObject): Totals {
  return invoiceTotals(
    lines.map((l) => ({ quantity: Number(l.quantity), unit_price: Number(l.unit_price), tax_rate: Number(l.tax_rate), is_tax_inclusive: l.is_tax_inclusive === true })),
    {
      discountType: typeof body.discount_type === 'string' ? body.discount_type : null,
      discountValue: Number(body.discount_value) || 0,
      fare: Number(body.fare) || 0,
      roundOff: body.round_off === null || body.round_off === undefined || body.round_off === '' ? null : Number(body.round_off),
      zeroTax: body.is_export === true && body.export_type === 'WOPAY',
    },
  );
}

/** A POS bill: the counter's own arithmetic; the counter sends no round-off of its own. */
export function posTotalsOf(lines: JsonObject[], body: JsonObject): Totals {
  return posInvoiceTotals(
    lines.map((l) => ({ quantity: Number(l.quantity), unit_price: Number(l.unit_price), tax_rate: Number(l.tax_rate), is_tax_inclusive: l.is_tax_inclusive === true })),
    {
      discountType: typeof body.discount_type === 'string' ? body.discount_type : null,
      discountValue: Number(body.discount_value) || 0,
      fare: Number(body.fare) || 0,
    },
  );
}

/** Indian financial year label of a date, e.g. 2025-05-10 → "25-26". */
export function fyLabel(day: string): string {
  const y = Number(day.slice(0, 4));
  const start = Number(day.slice(5, 7)) >= 4 ? y : y - 1;
  return `${String(start % 100).padStart(2, '0')}-${String((start + 1) % 100).padStart(2, '0')}`;
}
