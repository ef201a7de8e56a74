import type { JsonObject } from '../http/context.js';

// What a settings section holds before the business first saves it, so every section has its fields.
const DEFAULTS: Readonly<Record<string, JsonObject>> = {
  'admin/settings/inventory': { allow_negative_stock: false, track_batches: false, low_stock_alerts: true },
  'admin/settings/invoice': { invoice_prefix: 'INV', default_due_days: 30, show_hsn_on_print: true, show_bank_details: true, terms: 'Goods once sold will not be taken back.' },
  'admin/settings/pricing': { prices_include_tax: false, round_off_total: true, allow_price_edit_on_invoice: true },
  'admin/settings/dashboard': { show_sales_summary: true, show_low_stock: true, show_outstanding: true },
  'admin/settings/sales': { enable_tcs: false, enable_export: false, eway_bill_threshold: 50000 },
  'admin/settings/whatsapp': { enabled: false, sender_number: '', send_invoice_on_save: false },
  'settings/notifications': { invoice_sms: false, invoice_whatsapp: false, payment_reminder_days: 3 },
  'print-settings': { invoice_paper: 'A4', show_logo: true, show_signature: true, footer_text: 'Thank you for your business.' },
};

export const settingsDefaults = (name: string): JsonObject => ({ ...(DEFAULTS[name] ?? {}) });

/** Whether `name` is a settings section with fields of its own (a GET of it answers a document, not a list). */
export const isSettingsSection = (name: string): boolean => name in DEFAULTS;

/** Refuses a value of another kind than the section's default (a yes/no given as text, a number as a word). */
export function settingsErrors(name: string, fields: JsonObject): Record<string, string[]> {
  const defaults = DEFAULTS[name] ?? {};
  const errors: Record<string, string[]> = {};
  for (const [key, value] of Object.entries(fields)) {
    const expected = defaults[key];
    if (expected === undefined || value === null) continue;
    if (typeof expected === 'boolean' && typeof value !== 'boolean') errors[key] = ['Choose yes or no.'];
    else if (typeof expected === 'number' && (typeof value !== 'number' || !Number.isFinite(value) || value < 0)) errors[key] = ['Enter a number of 0 or more.'];
  }
  return errors;
}
