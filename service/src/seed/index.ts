import type { Db } from '../store/db.js';
import type { SettingsStore } from '../store/settings.js';
import { insertDoc } from '../store/docs.js';
import { addDays, seedStamp, today } from '../store/clock.js';
import { Rng } from './random.js';
import { seedMasters, type SeededMasters } from './masters.js';
import { seedDocuments } from './documents.js';
import { seedUsers } from './users.js';

export type SeedSize = 'small' | 'bench';

const TENANTS: Array<{ id: number; name: string; city: string; gstin: string }> = [
  { id: 1, name: 'Shree Ganesh Traders', city: 'Pune', gstin: '27AAACG1234F1Z5' },
  { id: 2, name: 'Ganesh Mobile Accessories', city: 'Nashik', gstin: '27AAACM5678K1Z2' },
];

function seedSettings(settings: SettingsStore, t: (typeof TENANTS)[number], m: SeededMasters): void {
  settings.put(t.id, 'admin/settings/company', {
    name: t.name, business_name: t.name, address: 'Laxmi Road', city: t.city, state_code: '27', state: 'Maharashtra',
    pincode: '411030', phone: '02024451234', email: 'accounts@example.test', gstin: t.gstin,
  });
  settings.put(t.id, 'admin/settings/tax', { tax_enabled: true, state_code: '27', state: 'Maharashtra', gstin: t.gstin });
  settings.put(t.id, 'admin/settings/sales', { enable_tcs: false, enable_export: false, eway_bill_threshold: 50000 });
  settings.put(t.id, 'admin/settings/inventory', { allow_negative_stock: false });
  settings.put(t.id, 'admin/settings/pos', { default_payment_method_id: m.paymentMethods[1].id, invoice_prefix: 'POS' });
}

/** A few rows in the long-tail resources so every screen has something to show. */
function seedExtras(db: Db, tenantId: number, day: string, m: SeededMasters): void {
  const at = seedStamp(day, '09:00:00');
  const put = (resource: string, rows: Array<Record<string, unknown>>): void => {
    for (const r of rows) insertDoc(db, tenantId, resource, r as never, { at });
  };
  put('master/routes', [{ name: 'Pune City', is_active: true }, { name: 'Pimpri-Chinchwad', is_active: true }]);
  put('master/transporters', [{ name: 'Sahyadri Roadways', gstin: '27AABCS1111A1Z1', phone: '9822011111', is_active: true }]);
  put('master/variant-attributes', [{ name: 'Size', values: ['S', 'M', 'L'] }, { name: 'Colour', values: ['Red', 'Blue'] }]);
  put('expense-categories', [{ name: 'Rent' }, { name: 'Electricity' }, { name: 'Staff Tea' }]);
  put('expenses', [
    { date: day, expense_category_id: 1, category_name: 'Rent', amount: 25000, payment_method_id: m.paymentMethods[2].id, narration: 'Shop rent' },
    { date: day, expense_category_id: 3, category_name: 'Staff Tea', amount: 240, payment_method_id: m.paymentMethods[0].id, narration: '' },
  ]);
  put('sales/quotations', [{ number: 'QT/0001', date: day, customer_id: m.customers[0].id, customer_name: m.customers[0].name, bill_amount: 5400, status: 'sent' }]);
  put('admin/roles', [{ name: 'owner' }, { name: 'cashier' }, { name: 'accountant' }, { name: 'sales' }]);
  put('deliveries', [{ number: 'DL/0001', date: day, customer_id: m.customers[1].id, customer_name: m.customers[1].name, status: 'pending' }]);
  put('reminders', [{ name: 'Payment due reminder', trigger_type: 'invoice_due', is_active: true }]);
}

/** Fills an empty database: two businesses, demo users and a deterministic shop history. */
export function seedAll(db: Db, settings: SettingsStore, seed: number, size: SeedSize, itemCount = 300): void {
  const last = today();
  db.transaction(() => {
    const addTenant = db.prepare('INSERT INTO tenants (id, business_name) VALUES (?, ?)');
    for (const t of TENANTS) addTenant.run(t.id, t.name);
    seedUsers(db);
    const main = TENANTS[0];
    const rng = new Rng(seed);
    const first = addDays(last, -730);
    const m = seedMasters(db, main.id, rng, first, itemCount, 100);
    seedDocuments(db, main.id, rng, m, first, last, size === 'bench' ? [62, 75] : [3, 9]);
    seedSettings(settings, main, m);
    seedExtras(db, main.id, first, m);
    const second = TENANTS[1];
    const rng2 = new Rng(seed + 1);
    const first2 = addDays(last, -60);
    const m2 = seedMasters(db, second.id, rng2, first2, 20, 10);
    seedDocuments(db, second.id, rng2, m2, first2, last, [1, 3]);
    seedSettings(settings, second, m2);
  })();
}
