import type { JsonObject } from '../http/context.js';
import { stateName } from '../parties/gst-states.js';
import { paisa, share } from './paisa.js';

/** One line of a taxed document as GST shows it, in paise. */
export interface GstLine {
  item_name: string;
  hsn: string;
  unit: string;
  quantity: number;
  /** The rate as billed, inclusive of tax for an inclusive item. */
  rate: number;
  inclusive: boolean;
  gross: number;
  discount: number;
  taxable: number;
  tax_rate: number;
  tax: number;
  cgst: number;
  sgst: number;
  igst: number;
}

/** A document's GST figures in paise: taxable + cgst + sgst + igst + fare + round_off = total, exactly. */
export interface GstDocument {
  lines: GstLine[];
  place: string;
  inter: boolean;
  gross: number;
  discount: number;
  taxable: number;
  cgst: number;
  sgst: number;
  igst: number;
  tax: number;
  fare: number;
  round_off: number;
  total: number;
}

const text = (v: unknown): string => (typeof v === 'string' ? v : v === null || v === undefined ? '' : String(v));

/** The state a party is in: its own state code, else the first two digits of its GSTIN. */
export function partyState(party: JsonObject | null | undefined): string {
  const code = text(party?.state_code);
  if (/^\d{2}$/.test(code)) return code;
  const gstin = text(party?.gstin);
  return /^\d{2}/.test(gstin) ? gstin.slice(0, 2) : '';
}

/** "27-Maharashtra", as the return and the invoice name a place of supply. */
export const placeLabel = (code: string): string => (stateName(code) ? `${code}-${stateName(code)}` : code);

/**
 * Splits a stored document's totals over its lines. The stored totals are what the customer was
 * billed, so they are kept as they are: the bill discount is shared over the lines by their amount,
 * the tax added on top (the bill less fare, round-off and discounted subtotal) over the exclusive
 * lines and the rest of the stored tax over the inclusive ones, each by its worked-out tax. A paisa
 * left over from rounding inside the stored totals goes to the largest line's taxable value.
 * Within the home state each line's tax is halved into CGST and SGST (CGST takes the odd paisa);
 * across states it is IGST.
 */
export function gstDocument(doc: JsonObject, homeState: string, placeOfSupply: string): GstDocument {
  let raw = (Array.isArray(doc.items) ? doc.items : []) as JsonObject[];
  const synthetic = raw.length === 0;
  if (synthetic) {
    // A document kept without lines: one line of its whole value, at the rate its totals imply.
    const value = paisa(doc.bill_amount ?? doc.grand_total) - paisa(doc.fare) - paisa(doc.round_off);
    const taxable = value - paisa(doc.tax_amount);
    raw = [{ amount: value / 100, quantity: 1, unit_price: value / 100, is_tax_inclusive: true, tax_rate: taxable > 0 ? Math.round((paisa(doc.tax_amount) * 10000) / taxable) / 100 : 0 }];
  }
  const place = placeOfSupply || homeState;
  const inter = place !== homeState;
  const gross = raw.map((l) => paisa(l.amount ?? Number(l.quantity) * Number(l.unit_price)));
  const subtotal = gross.reduce((s, g) => s + g, 0);
  const discount = synthetic ? 0 : Math.min(paisa(doc.discount_amount), subtotal);
  const fare = paisa(doc.fare);
  const roundOff = paisa(doc.round_off);
  const total = paisa(doc.bill_amount ?? doc.grand_total);
  const tax = paisa(doc.tax_amount);
  const discounts = share(discount, gross);
  const net = gross.map((g, i) => g - discounts[i]);
  const rate = (l: JsonObject): number => (tax === 0 ? 0 : Number(l.tax_rate) || 0);
  const incl = raw.map((l) => l.is_tax_inclusive === true);
  const weights = raw.map((l, i) => (incl[i] ? (net[i] * rate(l)) / (100 + rate(l)) : (net[i] * rate(l)) / 100));
  const hasExcl = raw.some((l, i) => !incl[i] && rate(l) > 0);
  const hasIncl = raw.some((l, i) => incl[i] && rate(l) > 0);
  let exclusiveTax = hasExcl ? (hasIncl ? total - fare - roundOff - (subtotal - discount) : tax) : 0;
  exclusiveTax = Math.max(0, Math.min(tax, exclusiveTax));
  const exclShare = share(exclusiveTax, raw.map((l, i) => (incl[i] ? 0 : weights[i])));
  const inclShare = share(tax - exclusiveTax, raw.map((l, i) => (incl[i] ? weights[i] : 0)));
  const lines: GstLine[] = raw.map((l, i) => {
    const lineTax = exclShare[i] + inclShare[i];
    const cgst = inter ? 0 : Math.round(lineTax / 2);
    return {
      item_name: text(l.item_name), hsn: text(l.hsn_code ?? l.HSN), unit: text(l.unit_name), quantity: Number(l.quantity) || 0,
      rate: paisa(l.unit_price), inclusive: incl[i], gross: gross[i], discount: discounts[i],
      taxable: net[i] - (incl[i] ? inclShare[i] : 0), tax_rate: rate(l), tax: lineTax,
      cgst, sgst: inter ? 0 : lineTax - cgst, igst: inter ? lineTax : 0,
    };
  });
  const sum = (k: 'taxable' | 'cgst' | 'sgst' | 'igst'): number => lines.reduce((s, l) => s + l[k], 0);
  const residual = total - fare - roundOff - sum('taxable') - tax;
  if (residual !== 0 && lines.length) {
    const biggest = net.indexOf(Math.max(...net));
    lines[biggest].taxable += residual;
  }
  return {
    lines, place, inter, gross: subtotal, discount, taxable: sum('taxable'), cgst: sum('cgst'), sgst: sum('sgst'), igst: sum('igst'),
    tax, fare, round_off: roundOff, total,
  };
}
