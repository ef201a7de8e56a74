import type { Db } from '../store/db.js';
import type { JsonObject } from '../http/context.js';
import { insertDoc } from '../store/docs.js';
import { seedStamp } from '../store/clock.js';
import { Rng, ean13 } from './random.js';
import { BRANDS, CATEGORIES, FIRST_NAMES, HOME_STATE, LAST_NAMES, SHOP_PREFIX, SHOP_WORDS, SIZES, STATES } from './names.js';
import { round2 } from '../totals.js';
import { gstinCheckChar } from '../parties/gstin.js';

export interface SeededMasters {
  items: JsonObject[];
  customers: JsonObject[];
  vendors: JsonObject[];
  warehouses: JsonObject[];
  paymentMethods: JsonObject[];
}

const TAX_RATES = [0, 5, 12, 18, 28];
const UNITS: Array<[string, string]> = [['PCS', 'Pieces'], ['KG', 'Kilogram'], ['LTR', 'Litre'], ['BOX', 'Box'], ['DOZ', 'Dozen'], ['PKT', 'Packet'], ['GM', 'Gram'], ['BAG', 'Bag']];

/** Taxes, units, price categories, warehouses, payment methods, categories, brands, items, parties, stock. */
export function seedMasters(db: Db, tenantId: number, rng: Rng, startDay: string, itemCount: number, partyCount: number): SeededMasters {
  const at = seedStamp(startDay, '09:00:00');
  const put = (resource: string, body: JsonObject): JsonObject => insertDoc(db, tenantId, resource, body, { at });

  const taxes = TAX_RATES.map((rate) =>
    put('master/taxes', { name: `GST ${rate}%`, rate, cgst_rate: rate / 2, sgst_rate: rate / 2, igst_rate: rate, is_active: true }));
  const taxByRate = new Map(taxes.map((t) => [t.rate as number, t]));
  const units = new Map(UNITS.map(([code, name]) => [code, put('master/units', { name, short_name: code, is_active: true })]));
  const priceCategories = ['Retail', 'Wholesale', 'Dealer'].map((name, i) =>
    put('master/price-categories', { name, is_default: i === 0, is_primary: i === 0, is_active: true }));
  const warehouses = ['Main Godown', 'Shop Counter'].map((name, i) =>
    put('master/warehouses', { name, code: i === 0 ? 'MG' : 'SC', address: i === 0 ? 'Plot 14, MIDC Bhosari, Pune' : 'Shop 3, Laxmi Road, Pune', is_active: true, is_default: i === 0 }));
  const paymentMethods = [
    { name: 'Cash', type: 'cash', is_system: true, default_contexts: ['sales_invoice', 'purchase_invoice', 'pos'] },
    { name: 'UPI', type: 'upi', label: 'PhonePe', upi_id: 'ganeshtraders@okaxis', default_contexts: ['pos'] },
    { name: 'HDFC Current A/c', type: 'bank', has_cheque_facility: true, account_number: 'XXXX4821', default_contexts: ['purchase_invoice'] },
    { name: 'Card', type: 'bank', default_contexts: [] },
    { name: 'Credit', type: 'credit', default_contexts: [] },
  ].map((m) => put('master/payment-methods', { has_cheque_facility: false, is_active: true, ...m } as unknown as JsonObject));
  const categories = CATEGORIES.map((c) => put('master/item-categories', { name: c.name, hsn_code: c.hsn, is_active: true }));
  const companies = BRANDS.map((name) => put('master/item-companies', { name, is_active: true }));
  const [retail, wholesale] = priceCategories;

  const items: JsonObject[] = [];
  for (let i = 0; i < itemCount; i++) {
    const ci = i % CATEGORIES.length;
    const cat = CATEGORIES[ci];
    const base = units.get(cat.unit)!;
    const bulk = cat.unit === 'PCS' ? units.get(rng.chance(0.5) ? 'BOX' : 'DOZ')! : units.get('BAG')!;
    const bulkRate = bulk.short_name === 'DOZ' ? 12 : bulk.short_name === 'BAG' ? 25 : rng.pick([6, 10, 24]);
    const mrp = round2(rng.int(10, 900) + rng.pick([0, 0.5, 0.99]));
    const sale = round2(mrp * (0.85 + rng.next() * 0.15));
    const tax = taxByRate.get(cat.rate)!;
    const name = `${rng.pick(cat.words)} ${rng.pick(SIZES)} #${i + 1}`;
    const unitRows = [
      { unit_id: base.id, id: base.id, name: base.short_name, conversion_rate: 1, is_base: true, sort_order: 0 },
      { unit_id: bulk.id, id: bulk.id, name: bulk.short_name, conversion_rate: bulkRate, is_base: false, sort_order: 1 },
    ];
    items.push(put('master/items', {
      name, sku: `SKU-${String(i + 1).padStart(5, '0')}`, barcode: ean13(`890${String(tenantId)}${String(i + 1).padStart(8, '0')}`),
      hsn_code: cat.hsn, HSN: cat.hsn, gst_treatment: cat.rate === 0 ? 'nil_rated' : 'taxable',
      item_category_id: categories[ci].id, category_name: cat.name,
      item_company_id: companies[ci % companies.length].id, company_name: companies[ci % companies.length].name,
      tax_id: tax.id, tax_rate: cat.rate, is_tax_inclusive: cat.inclusive,
      mrp, sale_price: sale, purchase_price: round2(sale * 0.8),
      unit_id: base.id, unit_name: base.short_name, base_unit_id: base.id, default_sales_unit_id: base.id,
      default_purchase_unit_id: bulk.id, secondary_unit_id: bulk.id, conversion_rate: bulkRate, units: unitRows,
      prices: [
        { price_category_id: retail.id, sale_price: sale, tax_id: null },
        { price_category_id: wholesale.id, sale_price: round2(sale * 0.93), tax_id: null },
      ],
      inventory_type: 'inventory', reorder_qty: 10, is_active: i % 97 !== 96, is_available_on_pos: true,
      is_pos_favourite: i < 12, is_published_to_estore: false, description: '', notes: '',
    }));
  }

  const stock = db.prepare('INSERT INTO stock (tenant_id, warehouse_id, item_id, current_stock, threshold_qty) VALUES (?, ?, ?, ?, ?)');
  for (const item of items) {
    stock.run(tenantId, warehouses[0].id, item.id, rng.int(40, 400), 10);
    stock.run(tenantId, warehouses[1].id, item.id, rng.chance(0.1) ? 0 : rng.int(5, 60), 5);
  }

  const customers: JsonObject[] = [];
  const vendors: JsonObject[] = [];
  for (let i = 0; i < partyCount; i++) {
    const isVendor = i % 5 === 0;
    const [code, state] = rng.chance(0.75) ? HOME_STATE : rng.pick(STATES);
    const person = `${rng.pick(FIRST_NAMES)} ${rng.pick(LAST_NAMES)}`;
    const name = isVendor || rng.chance(0.3) ? `${rng.pick(SHOP_PREFIX)} ${rng.pick(SHOP_WORDS)} ${i + 1}` : `${person} ${i + 1}`;
    const hasGst = isVendor || rng.chance(0.3);
    const category = !isVendor && rng.chance(0.2) ? wholesale : retail;
    const phone = `9${rng.digits(9)}`;
    // The random draws stay as they were; the last character becomes the true check character.
    const drawn = hasGst ? `${code}AAAC${rng.digits(4)}${String.fromCharCode(65 + rng.int(0, 25))}1Z${rng.int(1, 9)}` : null;
    const party = put('master/parties', {
      name, contact_person: person, phone, email: `party${i + 1}@example.test`,
      gstin: drawn ? drawn.slice(0, 14) + gstinCheckChar(drawn.slice(0, 14)) : null,
      state_code: i % 23 === 22 ? null : code, state: i % 23 === 22 ? null : state,
      is_customer: !isVendor || i % 10 === 0, is_vendor: isVendor, is_active: i % 31 !== 30,
      price_category_id: category.id, price_category_name: category.name,
      credit_limit: isVendor ? null : rng.pick([null, 25000, 50000, 100000]), balance: round2(rng.int(-2000, 30000)),
      fulfillment_preference: rng.pick(['store_pickup', 'store_pickup', 'delivery']),
      address: `${rng.int(1, 300)}, ${rng.pick(['MG Road', 'Station Road', 'Market Yard', 'Camp', 'Kothrud'])}`,
    });
    if (party.is_customer) customers.push(party);
    if (party.is_vendor) vendors.push(party);
  }
  return { items, customers, vendors, warehouses, paymentMethods };
}
