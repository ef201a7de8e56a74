import type { Db } from '../store/db.js';
import type { JsonObject } from '../http/context.js';
import { invalid } from '../http/errors.js';
import { composeLines, posTotalsOf, totalsOf } from './compose.js';
import { nextNumber } from './numbering.js';
import { composeRefs, optionalRef, requireRef } from '../handlers/refs.js';
import { today } from '../store/clock.js';
import type { SettingsStore } from '../store/settings.js';
import { checkStock, moveStock } from '../store/stock.js';
import { round2 } from '../totals.js';

const DATE = /^\d{4}-\d{2}-\d{2}$/;
const str = (v: unknown): string | null => (typeof v === 'string' && v.trim() !== '' ? v.trim() : null);

/** Payments of a POS body (`payment_methods`) or of a form body (one method plus receipts). */
function payments(db: Db, tenantId: number, body: JsonObject, bill: number): JsonObject[] {
  if (Array.isArray(body.payment_methods)) {
    return body.payment_methods.map((p, i) => {
      const row = (p ?? {}) as JsonObject;
      const amount = Number(row.amount);
      if (!(amount >= 0.01)) throw invalid({ [`payment_methods.${i}.amount`]: ['Payment amount must be at least 0.01.'] });
      const method = row.payment_method_id !== undefined && row.payment_method_id !== null
        ? requireRef(db, tenantId, 'master/payment-methods', row.payment_method_id, `payment_methods.${i}.payment_method_id`, 'Payment method')
        : null;
      return { payment_method_id: method?.id ?? null, method: method?.name ?? String(row.method ?? 'CASH'), amount: round2(amount), is_cheque: row.is_cheque === true };
    });
  }
  const method = optionalRef(db, tenantId, 'master/payment-methods', body.payment_method_id, 'payment_method_id', 'Payment method');
  if (!method) return [];
  if (method.type !== 'credit') return [{ payment_method_id: method.id, method: method.name, amount: bill, is_cheque: body.is_cheque === true }];
  const receipt = Number(body.receipt_amount) || 0;
  const rm = optionalRef(db, tenantId, 'master/payment-methods', body.receipt_payment_method_id, 'receipt_payment_method_id', 'Receipt payment method');
  return receipt > 0 && rm ? [{ payment_method_id: rm.id, method: rm.name, amount: round2(receipt), is_cheque: body.receipt_is_cheque === true }] : [];
}

/** Builds a stored sales invoice from a request body; `status` "ACTIVE" books it, "draft" does not. */
export function composeSalesInvoice(
  db: Db, tenantId: number, body: JsonObject, opts: { status: 'ACTIVE' | 'draft'; pos: boolean; number?: string | null },
): JsonObject {
  const errors: Record<string, string[]> = {};
  const day = str(body.invoice_date) ?? (opts.pos ? today() : null);
  if (!day || !DATE.test(day.slice(0, 10))) errors.invoice_date = ['Invoice date is required.'];
  const name = str(body.customer_name);
  const phone = str(body.customer_phone);
  if (name && name.length > 150) errors.customer_name = ['The walk-in name may not be longer than 150 characters.'];
  if (phone && phone.length > 15) errors.customer_phone = ['The walk-in phone may not be longer than 15 characters.'];
  for (const f of ['sales_value', 'fare', 'bill_amount', 'discount_value', 'receipt_amount']) {
    if (body[f] !== null && body[f] !== undefined && Number(body[f]) < 0) errors[f] = ['The amount may not be negative.'];
  }
  if (body.discount_type && !['percent', 'flat'].includes(String(body.discount_type))) errors.discount_type = ['Discount type must be percent or flat.'];
  if (Object.keys(errors).length) throw invalid(errors);
  const warehouse = requireRef(db, tenantId, 'master/warehouses', body.warehouse_id, 'warehouse_id', 'Warehouse');
  const customer = optionalRef(db, tenantId, 'master/parties', body.customer_id, 'customer_id', 'Customer');
  const items = composeLines(body.items, composeRefs(db, tenantId));
  const t = opts.pos ? posTotalsOf(items, body) : totalsOf(items, body);
  const pays = payments(db, tenantId, body, t.bill_amount);
  const received = round2(pays.reduce((s, p) => s + Number(p.amount), 0));
  const first = pays[0];
  return {
    invoice_number: opts.number ?? (opts.status === 'ACTIVE' ? nextNumber(db, tenantId, opts.pos ? 'POS' : 'INV', day!.slice(0, 10)) : null),
    invoice_date: day!.slice(0, 10), due_date: str(body.due_date),
    customer_id: customer?.id ?? null, customer_name: customer ? customer.name : name, customer_phone: customer ? customer.phone : phone,
    warehouse_id: warehouse.id, warehouse_name: warehouse.name, status: opts.status, is_pos: opts.pos,
    dispatch_type: str(body.dispatch_type) ?? 'store_pickup', narration: str(body.narration),
    payment_method_id: body.payment_method_id ?? first?.payment_method_id ?? null, payment_method_name: first?.method ?? null,
    is_cheque: body.is_cheque === true, bank_account_upi_id: body.bank_account_upi_id ?? null, reference_no: body.reference_no ?? null,
    ...t, discount_type: t.discount_amount > 0 ? body.discount_type : null, discount_value: t.discount_amount > 0 ? body.discount_value : null,
    grand_total: t.bill_amount, receipt_amount: received, payment_transactions: pays,
    sales_order_id: body.sales_order_id ?? null, copied_from_id: body.copied_from_id ?? null,
    tcs_section: body.tcs_section ?? null, tcs_rate: body.tcs_rate ?? null, tcs_amount: body.tcs_amount ?? null,
    is_export: body.is_export === true, export_type: body.is_export === true ? body.export_type ?? null : null,
    port_code: body.is_export === true ? body.port_code ?? null : null, shipping_bill_no: body.is_export === true ? body.shipping_bill_no ?? null : null,
    shipping_bill_date: body.is_export === true ? body.shipping_bill_date ?? null : null, items,
  } as JsonObject;
}

/** Takes a booked sale's goods out of stock, refusing it when stock would go negative. */
export function bookSale(db: Db, tenantId: number, settings: SettingsStore, invoice: JsonObject): void {
  const allowNegative = settings.get(tenantId, 'admin/settings/inventory').allow_negative_stock === true;
  checkStock(db, tenantId, Number(invoice.warehouse_id), invoice.items as JsonObject[], allowNegative);
  moveStock(db, tenantId, Number(invoice.warehouse_id), invoice.items as JsonObject[], -1);
}

export const unbookSale = (db: Db, tenantId: number, invoice: JsonObject): void =>
  moveStock(db, tenantId, Number(invoice.warehouse_id), invoice.items as JsonObject[], 1);
