import type { Db } from '../store/db.js';
import type { JsonObject } from '../http/context.js';
import { invalid } from '../http/errors.js';
import { composeLines } from './compose.js';
import { purchaseTotals } from '../totals.js';
import { nextNumber } from './numbering.js';
import { composeRefs, optionalRef, requireRef } from '../handlers/refs.js';
import { moveStock } from '../store/stock.js';

const DATE = /^\d{4}-\d{2}-\d{2}$/;
const str = (v: unknown): string | null => (typeof v === 'string' && v.trim() !== '' ? v.trim() : null);

/** Builds a stored purchase bill from a request body. */
export function composePurchaseInvoice(db: Db, tenantId: number, body: JsonObject, number: string | null): JsonObject {
  const day = str(body.invoice_date) ?? str(body.bill_date);
  if (!day || !DATE.test(day.slice(0, 10))) throw invalid({ invoice_date: ['Invoice date is required.'] });
  const vendor = requireRef(db, tenantId, 'master/parties', body.vendor_id, 'vendor_id', 'Vendor');
  const warehouse = requireRef(db, tenantId, 'master/warehouses', body.warehouse_id, 'warehouse_id', 'Warehouse');
  const method = optionalRef(db, tenantId, 'master/payment-methods', body.payment_method_id, 'payment_method_id', 'Payment method');
  const items = composeLines(Array.isArray(body.items) ? body.items.filter((l) => l && (l as JsonObject).item_id) : body.items, composeRefs(db, tenantId));
  const t = purchaseTotals(
    items.map((l) => ({ quantity: Number(l.quantity), unit_price: Number(l.unit_price), tax_rate: Number(l.tax_rate), is_tax_inclusive: l.is_tax_inclusive === true })),
    { fare: Number(body.fare) || 0, roundOff: body.round_off === null || body.round_off === undefined || body.round_off === '' ? null : Number(body.round_off) },
  );
  return {
    invoice_number: number ?? nextNumber(db, tenantId, 'BILL', day.slice(0, 10)), invoice_date: day.slice(0, 10), bill_date: day.slice(0, 10),
    due_date: str(body.due_date), vendor_id: vendor.id, vendor_name: vendor.name, warehouse_id: warehouse.id, warehouse_name: warehouse.name,
    status: 'ACTIVE', email: str(body.email), narration: str(body.narration), po_number: str(body.po_number),
    purchase_order_id: body.purchase_order_id ?? null, copied_from_id: body.copied_from_id ?? null,
    purchase_value: t.sales_value, tax_amount: t.tax_amount, fare: t.fare, round_off: t.round_off, bill_amount: t.bill_amount,
    grand_total: t.bill_amount, receipt_amount: Number(body.receipt_amount) || 0,
    payment_method_id: method?.id ?? null, payment_method_name: method?.name ?? null, is_cheque: body.is_cheque === true,
    bank_account_upi_id: body.bank_account_upi_id ?? null,
    tds_section: body.tds_section ?? null, tds_rate: body.tds_rate ?? null, tds_amount: body.tds_amount ?? null,
    tcs_rate: body.tcs_rate ?? null, tcs_amount: body.tcs_amount ?? null, items,
  } as JsonObject;
}

export const receiveStock = (db: Db, tenantId: number, bill: JsonObject, sign: 1 | -1): void =>
  moveStock(db, tenantId, Number(bill.warehouse_id), bill.items as JsonObject[], sign);
