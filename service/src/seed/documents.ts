import type { Db } from '../store/db.js';
import type { JsonObject } from '../http/context.js';
import { insertDoc } from '../store/docs.js';
import { addDays, seedStamp } from '../store/clock.js';
import { round2 } from '../totals.js';
import { totalsOf } from '../invoices/compose.js';
import { nextNumber } from '../invoices/numbering.js';
import type { Rng } from './random.js';
import type { SeededMasters } from './masters.js';

function lines(rng: Rng, m: SeededMasters, purchase: boolean): JsonObject[] {
  const count = rng.int(1, purchase ? 6 : 4);
  const out: JsonObject[] = [];
  for (let i = 0; i < count; i++) {
    const item = rng.pick(m.items);
    const units = item.units as JsonObject[];
    const unit = purchase ? units[1] : units[0];
    const rate = Number(unit.conversion_rate);
    const price = round2((purchase ? Number(item.purchase_price) : Number(item.sale_price)) * rate);
    const quantity = purchase ? rng.int(1, 10) : rng.int(1, 5);
    const amount = round2(quantity * price);
    const taxRate = Number(item.tax_rate);
    const inclusive = item.is_tax_inclusive === true;
    const tax = taxRate ? (inclusive ? amount - amount / (1 + taxRate / 100) : (amount * taxRate) / 100) : 0;
    out.push({
      item_id: item.id, item_name: item.name, sku: item.sku, hsn_code: item.hsn_code, unit_id: unit.unit_id, unit_name: unit.name,
      conversion_rate: rate, quantity, unit_price: price, mrp: item.mrp, tax_id: item.tax_id, tax_rate: taxRate,
      is_tax_inclusive: inclusive, tax_amount: round2(tax), amount,
    });
  }
  return out;
}

/** Two years of sales and purchase invoices, credit notes and orders, ending on `lastDay`. */
export function seedDocuments(db: Db, tenantId: number, rng: Rng, m: SeededMasters, firstDay: string, lastDay: string, salesPerDay: [number, number]): void {
  const cash = m.paymentMethods[0];
  const upi = m.paymentMethods[1];
  const credit = m.paymentMethods[4];
  const bank = m.paymentMethods[2];
  const salesInvoices: JsonObject[] = [];
  for (let day = firstDay; day <= lastDay; day = addDays(day, 1)) {
    const at = seedStamp(day);
    const n = rng.int(salesPerDay[0], salesPerDay[1]);
    for (let i = 0; i < n; i++) {
      const walkIn = rng.chance(0.3);
      const customer = walkIn ? null : rng.pick(m.customers);
      const wh = rng.pick(m.warehouses);
      const items = lines(rng, m, false);
      const method = walkIn ? rng.pick([cash, upi]) : rng.pick([cash, upi, credit]);
      const body: JsonObject = { discount_type: null, discount_value: null, fare: 0 };
      const t = totalsOf(items, body);
      const paid = method === credit ? 0 : t.bill_amount;
      const inv = insertDoc(db, tenantId, 'sales/invoices', {
        invoice_number: nextNumber(db, tenantId, walkIn ? 'POS' : 'INV', day), invoice_date: day, due_date: method === credit ? addDays(day, 30) : null,
        customer_id: customer?.id ?? null, customer_name: customer ? customer.name : walkIn && rng.chance(0.5) ? `${rng.pick(['Ramesh', 'Sunita', 'Abdul', 'Kiran'])}` : null,
        customer_phone: customer ? customer.phone : null, warehouse_id: wh.id, warehouse_name: wh.name,
        status: 'ACTIVE', is_pos: walkIn, dispatch_type: 'store_pickup', narration: null,
        payment_method_id: method.id, payment_method_name: method.name, is_cheque: false,
        ...t, discount_type: null, discount_value: null, grand_total: t.bill_amount, receipt_amount: paid,
        items, payment_transactions: paid > 0 ? [{ payment_method_id: method.id, method: method.name, amount: paid }] : [],
        created_by: 'Owner',
      }, { at });
      salesInvoices.push(inv);
    }
    if (rng.chance(0.7)) {
      const vendor = rng.pick(m.vendors);
      const items = lines(rng, m, true);
      const t = totalsOf(items, {});
      const method = rng.pick([bank, credit, cash]);
      insertDoc(db, tenantId, 'purchase/invoices', {
        invoice_number: nextNumber(db, tenantId, 'BILL', day), bill_number: `SUP-${rng.digits(5)}`, invoice_date: day, bill_date: day,
        due_date: addDays(day, 45), vendor_id: vendor.id, vendor_name: vendor.name, warehouse_id: m.warehouses[0].id,
        warehouse_name: m.warehouses[0].name, status: 'ACTIVE', email: null, narration: null, po_number: null,
        purchase_value: t.sales_value, tax_amount: t.tax_amount, fare: 0, round_off: t.round_off, bill_amount: t.bill_amount,
        grand_total: t.bill_amount, receipt_amount: method === credit ? 0 : t.bill_amount, payment_method_id: method.id,
        payment_method_name: method.name, is_cheque: method === bank && rng.chance(0.3), items,
      }, { at });
    }
  }
  const withCustomer = salesInvoices.filter((i) => i.customer_id !== null);
  for (let i = 0; i < Math.min(40, withCustomer.length); i++) {
    const inv = withCustomer[Math.floor((withCustomer.length * (i + 0.5)) / 40)];
    const day = addDays(String(inv.invoice_date), 3) > lastDay ? lastDay : addDays(String(inv.invoice_date), 3);
    insertDoc(db, tenantId, 'sales/credit-notes', {
      credit_note_number: nextNumber(db, tenantId, 'CN', day), number: null, date: day, customer_id: inv.customer_id,
      customer_name: inv.customer_name, invoice_id: inv.invoice_number, sales_invoice_id: inv.id,
      amount: round2(Number(inv.bill_amount) * 0.1), status: 'open', reason: 'Damaged goods returned',
    }, { at: seedStamp(day) });
  }
  for (let i = 0; i < 30; i++) {
    const day = addDays(lastDay, -rng.int(0, 60));
    const customer = rng.pick(m.customers);
    const items = lines(rng, m, false);
    const t = totalsOf(items, {});
    insertDoc(db, tenantId, 'sales/orders', {
      order_number: nextNumber(db, tenantId, 'SO', day), order_date: day, customer_id: customer.id, customer_name: customer.name,
      warehouse_id: m.warehouses[0].id, payment_method_id: credit.id, items, ...t, grand_total: t.bill_amount,
      status: i % 3 === 0 ? 'converted' : 'open', converted_at: i % 3 === 0 ? seedStamp(day, '12:00:00') : null,
    }, { at: seedStamp(day) });
  }
  for (let i = 0; i < 15; i++) {
    const day = addDays(lastDay, -rng.int(0, 60));
    const vendor = rng.pick(m.vendors);
    const items = lines(rng, m, true);
    const t = totalsOf(items, {});
    insertDoc(db, tenantId, 'purchase/orders', {
      order_number: nextNumber(db, tenantId, 'PO', day), order_date: day, expected_date: addDays(day, 7), vendor_id: vendor.id,
      vendor_name: vendor.name, warehouse_id: m.warehouses[0].id, payment_method_id: bank.id, items,
      purchase_value: t.sales_value, tax_amount: t.tax_amount, bill_amount: t.bill_amount, grand_total: t.bill_amount,
      status: i % 4 === 0 ? 'converted' : 'open', converted_at: i % 4 === 0 ? seedStamp(day, '12:00:00') : null,
    }, { at: seedStamp(day) });
  }
}
