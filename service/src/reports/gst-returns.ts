import type { JsonObject } from '../http/context.js';
import { gstDocument, partyState, placeLabel, type GstDocument } from '../gst/breakdown.js';
import { paisa, rupees, share } from '../gst/paisa.js';
import { uqcOf } from '../gst/uqc.js';
import type { Report } from './builders.js';

/**
 * The GST returns from stored documents. Every figure is summed in paise from the same per-line
 * split the printed tax invoice shows, so a return and the invoices behind it agree to the paisa.
 */

export interface GstInputs {
  salesInvoices: JsonObject[];
  creditNotes: JsonObject[];
  purchaseInvoices: JsonObject[];
  debitNotes: JsonObject[];
  parties: Map<number, JsonObject>;
  homeState: string;
  gstin?: string;
}

/** Inter-state sales to unregistered buyers above this many paise (Rs 1,00,000) are reported one by one (B2CL). */
export const B2CL_LIMIT_PAISE = 100_000_00;

const text = (v: unknown): string => (typeof v === 'string' ? v : v === null || v === undefined ? '' : String(v));
const booked = (d: JsonObject): boolean => d.status !== 'draft' && d.status !== 'cancelled';
const dayOf = (d: JsonObject, ...fields: string[]): string => text(fields.map((f) => d[f]).find((v) => typeof v === 'string' && v !== '')).slice(0, 10);
const within = (day: string, from?: string | null, to?: string | null): boolean => day !== '' && (!from || day >= from) && (!to || day <= to);

interface Heads {
  taxable: number;
  igst: number;
  cgst: number;
  sgst: number;
  cess: number;
}
const zero = (): Heads => ({ taxable: 0, igst: 0, cgst: 0, sgst: 0, cess: 0 });
const addTo = (a: Heads, b: Heads, sign = 1): void => {
  a.taxable += sign * b.taxable;
  a.igst += sign * b.igst;
  a.cgst += sign * b.cgst;
  a.sgst += sign * b.sgst;
  a.cess += sign * b.cess;
};

/** A document's heads per tax rate, in rate order. */
function byRate(g: GstDocument): Array<{ rate: number } & Heads> {
  const m = new Map<number, Heads>();
  for (const l of g.lines) {
    const h = m.get(l.tax_rate) ?? zero();
    addTo(h, { taxable: l.taxable, igst: l.igst, cgst: l.cgst, sgst: l.sgst, cess: 0 });
    m.set(l.tax_rate, h);
  }
  return [...m.entries()].sort(([a], [b]) => a - b).map(([rate, h]) => ({ rate, ...h }));
}

interface Sale {
  doc: JsonObject;
  day: string;
  gstin: string;
  g: GstDocument;
}

function salesOf(inp: GstInputs, from?: string | null, to?: string | null): Sale[] {
  return inp.salesInvoices
    .filter((d) => booked(d) && within(dayOf(d, 'invoice_date'), from, to))
    .map((doc) => {
      const party = doc.customer_id === null || doc.customer_id === undefined ? null : inp.parties.get(Number(doc.customer_id)) ?? null;
      return { doc, day: dayOf(doc, 'invoice_date'), gstin: text(party?.gstin), g: gstDocument(doc, inp.homeState, partyState(party) || inp.homeState) };
    });
}

/**
 * A credit note's GST: with its own lines, split like an invoice; against an invoice, its amount
 * shared over that invoice's rates by their value and the tax taken out of each share; with neither,
 * the whole amount is a value without tax.
 */
export function noteGst(note: JsonObject, original: JsonObject | null, homeState: string, place: string): GstDocument {
  if (Array.isArray(note.items) && note.items.length) return gstDocument({ ...note, bill_amount: note.bill_amount ?? note.amount }, homeState, place);
  const amount = paisa(note.amount);
  const inter = place !== homeState;
  const groups = original ? byRate(gstDocument(original, homeState, place)) : [];
  const parts = groups.length ? share(amount, groups.map((r) => r.taxable + r.igst + r.cgst + r.sgst)) : [amount];
  const lines = (groups.length ? groups : [{ rate: 0 }]).map((r, i) => {
    const taxable = Math.round((parts[i] * 100) / (100 + r.rate));
    const tax = parts[i] - taxable;
    const cgst = inter ? 0 : Math.round(tax / 2);
    const hsn = '';
    return { item_name: '', hsn, unit: '', quantity: 0, rate: 0, inclusive: true, gross: parts[i], discount: 0, taxable, tax_rate: r.rate, tax, cgst, sgst: inter ? 0 : tax - cgst, igst: inter ? tax : 0 };
  });
  const sum = (k: 'taxable' | 'cgst' | 'sgst' | 'igst'): number => lines.reduce((s, l) => s + l[k], 0);
  return { lines, place, inter, gross: amount, discount: 0, taxable: sum('taxable'), cgst: sum('cgst'), sgst: sum('sgst'), igst: sum('igst'), tax: amount - sum('taxable'), fare: 0, round_off: 0, total: amount };
}

interface Note {
  doc: JsonObject;
  day: string;
  gstin: string;
  original: JsonObject | null;
  g: GstDocument;
}

function notesOf(inp: GstInputs, from?: string | null, to?: string | null): Note[] {
  const invoices = new Map(inp.salesInvoices.map((d) => [Number(d.id), d]));
  return inp.creditNotes
    .filter((d) => booked(d) && within(dayOf(d, 'date', 'credit_note_date'), from, to))
    .map((doc) => {
      const party = doc.customer_id === null || doc.customer_id === undefined ? null : inp.parties.get(Number(doc.customer_id)) ?? null;
      const original = doc.sales_invoice_id === null || doc.sales_invoice_id === undefined ? null : invoices.get(Number(doc.sales_invoice_id)) ?? null;
      return { doc, day: dayOf(doc, 'date', 'credit_note_date'), gstin: text(party?.gstin), original, g: noteGst(doc, original, inp.homeState, partyState(party) || inp.homeState) };
    });
}

const headsJson = (h: Heads): JsonObject => ({ taxable_value: rupees(h.taxable), igst: rupees(h.igst), cgst: rupees(h.cgst), sgst: rupees(h.sgst), cess: rupees(h.cess) });

export type Section = 'B2B' | 'B2CL' | 'B2CS' | 'EXP' | 'NIL' | 'CDNR' | 'HSN';
const NIL_KINDS: Record<string, string> = { INTRB2B: 'Inter-state to registered', INTRAB2B: 'Intra-state to registered', INTRB2C: 'Inter-state to unregistered', INTRAB2C: 'Intra-state to unregistered' };

/** Where a sale goes in GSTR-1. */
function sectionOf(s: Sale, homeState: string): Section {
  if (s.doc.is_export === true) return 'EXP';
  if (s.gstin) return 'B2B';
  return s.g.place !== homeState && s.g.total > B2CL_LIMIT_PAISE ? 'B2CL' : 'B2CS';
}

export interface Gstr1 extends Report<JsonObject> {
  portal: JsonObject;
}

/**
 * GSTR-1 for a period: B2B and B2CL one row per invoice and rate (the invoice value on its first
 * row), exports likewise, B2CS per place of supply and rate, nil-rated supplies by kind, credit
 * notes to registered buyers (CDNR) per note and rate, and the HSN summary; each section followed
 * by its total. Credit notes to unregistered buyers reduce B2CS at their place and rate. The
 * totals are the period's net outward supplies: every section but HSN, credit notes subtracted.
 */
export function gstr1(inp: GstInputs, from?: string | null, to?: string | null): Gstr1 {
  const home = inp.homeState;
  const sales = salesOf(inp, from, to);
  const notes = notesOf(inp, from, to);
  const out: Record<Section, JsonObject[]> = { B2B: [], B2CL: [], B2CS: [], EXP: [], NIL: [], CDNR: [], HSN: [] };
  const sums: Record<Section, Heads & { value: number; count: number }> = Object.fromEntries(
    (['B2B', 'B2CL', 'B2CS', 'EXP', 'NIL', 'CDNR', 'HSN'] as Section[]).map((s) => [s, { ...zero(), value: 0, count: 0 }]),
  ) as never;
  const b2cs = new Map<string, { place: string; rate: number } & Heads>();
  const nil = new Map<string, number>();
  const portal: JsonObject = { gstin: inp.gstin ?? '', fp: from ? `${from.slice(5, 7)}${from.slice(0, 4)}` : '', version: 'GST3.2', hash: 'hash' };
  const b2bParty = new Map<string, JsonObject[]>();
  const b2clPlace = new Map<string, JsonObject[]>();
  const exp: JsonObject[] = [];
  const cdnrParty = new Map<string, JsonObject[]>();
  const idt = (day: string): string => `${day.slice(8, 10)}-${day.slice(5, 7)}-${day.slice(0, 4)}`;
  const itm = (r: { rate: number } & Heads, i: number): JsonObject => ({ num: i + 1, itm_det: { rt: r.rate, txval: rupees(r.taxable), iamt: rupees(r.igst), camt: rupees(r.cgst), samt: rupees(r.sgst), csamt: rupees(r.cess) } });
  const nilKey = (inter: boolean, registered: boolean): string => `${inter ? 'INTR' : 'INTRA'}${registered ? 'B2B' : 'B2C'}`;

  for (const s of sales) {
    const section = sectionOf(s, home);
    const rates = byRate(s.g);
    for (const r of rates.filter((x) => x.rate === 0 && section !== 'EXP')) nil.set(nilKey(s.g.inter, !!s.gstin), (nil.get(nilKey(s.g.inter, !!s.gstin)) ?? 0) + r.taxable);
    const taxed = section === 'EXP' ? rates : rates.filter((x) => x.rate > 0);
    if (!taxed.length) continue;
    if (section === 'B2CS') {
      for (const r of taxed) {
        const key = `${s.g.place}|${r.rate}`;
        const g = b2cs.get(key) ?? { place: s.g.place, rate: r.rate, ...zero() };
        addTo(g, r);
        b2cs.set(key, g);
      }
      continue;
    }
    sums[section].count += 1;
    sums[section].value += s.g.total;
    taxed.forEach((r, i) => {
      addTo(sums[section], r);
      out[section].push({
        section, date: s.day, number: text(s.doc.invoice_number), party: text(s.doc.customer_name) || 'Walk-in', gstin: s.gstin || null,
        place_of_supply: placeLabel(s.g.place), rate: r.rate, ...headsJson(r), invoice_value: i === 0 ? rupees(s.g.total) : null,
      });
    });
    const inv = { inum: text(s.doc.invoice_number), idt: idt(s.day), val: rupees(s.g.total), pos: s.g.place, itms: taxed.map(itm) };
    if (section === 'B2B') b2bParty.set(s.gstin, [...(b2bParty.get(s.gstin) ?? []), { ...inv, rchrg: 'N', inv_typ: 'R' }]);
    else if (section === 'B2CL') b2clPlace.set(s.g.place, [...(b2clPlace.get(s.g.place) ?? []), { inum: inv.inum, idt: inv.idt, val: inv.val, itms: inv.itms }]);
    else exp.push({ exp_typ: s.g.tax ? 'WPAY' : 'WOPAY', inum: inv.inum, idt: inv.idt, val: inv.val, sbpcode: text(s.doc.port_code), sbnum: text(s.doc.shipping_bill_no), sbdt: s.doc.shipping_bill_date ? idt(text(s.doc.shipping_bill_date)) : '', itms: taxed.map((r) => ({ txval: rupees(r.taxable), rt: r.rate, iamt: rupees(r.igst), csamt: 0 })) });
  }

  for (const n of notes) {
    const rates = byRate(n.g);
    if (!n.gstin) {
      // An unregistered buyer's note nets against B2CS at its place and rate.
      for (const r of rates.filter((x) => x.rate > 0)) {
        const key = `${n.g.place}|${r.rate}`;
        const g = b2cs.get(key) ?? { place: n.g.place, rate: r.rate, ...zero() };
        addTo(g, r, -1);
        b2cs.set(key, g);
      }
      for (const r of rates.filter((x) => x.rate === 0)) nil.set(nilKey(n.g.inter, false), (nil.get(nilKey(n.g.inter, false)) ?? 0) - r.taxable);
      continue;
    }
    sums.CDNR.count += 1;
    sums.CDNR.value += n.g.total;
    rates.forEach((r, i) => {
      addTo(sums.CDNR, r);
      out.CDNR.push({
        section: 'CDNR', date: n.day, number: text(n.doc.credit_note_number ?? n.doc.number), party: text(n.doc.customer_name), gstin: n.gstin,
        place_of_supply: placeLabel(n.g.place), rate: r.rate, ...headsJson(r), invoice_value: i === 0 ? rupees(n.g.total) : null,
      });
    });
    cdnrParty.set(n.gstin, [...(cdnrParty.get(n.gstin) ?? []), {
      ntty: 'C', nt_num: text(n.doc.credit_note_number ?? n.doc.number), nt_dt: idt(n.day), val: rupees(n.g.total), pos: n.g.place, rchrg: 'N', inv_typ: 'R', itms: rates.map(itm),
    }]);
  }

  const b2csRows = [...b2cs.values()].sort((a, b) => a.place.localeCompare(b.place) || a.rate - b.rate);
  for (const g of b2csRows) {
    addTo(sums.B2CS, g);
    sums.B2CS.count += 1;
    out.B2CS.push({ section: 'B2CS', date: null, number: null, party: 'Unregistered buyers', gstin: null, place_of_supply: placeLabel(g.place), rate: g.rate, ...headsJson(g), invoice_value: null });
  }
  for (const [kind, label] of Object.entries(NIL_KINDS)) {
    const v = nil.get(kind);
    if (!v) continue;
    sums.NIL.taxable += v;
    sums.NIL.count += 1;
    out.NIL.push({ section: 'NIL', date: null, number: null, party: label, gstin: null, place_of_supply: null, rate: 0, ...headsJson({ ...zero(), taxable: v }), invoice_value: null });
  }
  const hsn = hsnRows(sales.map((s) => s.g), notes.filter((n) => Array.isArray(n.doc.items) && n.doc.items.length).map((n) => n.g));
  for (const h of hsn) {
    addTo(sums.HSN, h);
    sums.HSN.count += 1;
    out.HSN.push({ section: 'HSN', date: null, number: h.hsn || 'None', party: `${h.quantity} ${h.uqc}`, gstin: null, place_of_supply: null, rate: h.rate, ...headsJson(h), invoice_value: rupees(h.total) });
  }

  const order: Section[] = ['B2B', 'B2CL', 'B2CS', 'EXP', 'NIL', 'CDNR', 'HSN'];
  const sectionTotal = (s: Section): JsonObject => ({
    section: `${s} Total`, is_total: true, date: null, number: `${sums[s].count} ${s === 'B2CS' || s === 'NIL' || s === 'HSN' ? 'rows' : s === 'CDNR' ? 'notes' : 'invoices'}`, party: null, gstin: null, place_of_supply: null, rate: null,
    ...headsJson(sums[s]), invoice_value: s === 'B2CS' || s === 'NIL' ? null : rupees(s === 'HSN' ? hsn.reduce((t, h) => t + h.total, 0) : sums[s].value),
  });
  const rows = order.flatMap((s) => (out[s].length ? [...out[s], sectionTotal(s)] : []));
  const net = zero();
  for (const s of ['B2B', 'B2CL', 'B2CS', 'EXP', 'NIL'] as Section[]) addTo(net, sums[s]);
  addTo(net, sums.CDNR, -1);

  portal.b2b = [...b2bParty.entries()].map(([ctin, inv]) => ({ ctin, inv }));
  portal.b2cl = [...b2clPlace.entries()].map(([pos, inv]) => ({ pos, inv }));
  portal.b2cs = b2csRows.map((g) => ({ sply_ty: g.place === home ? 'INTRA' : 'INTER', pos: g.place, typ: 'OE', rt: g.rate, txval: rupees(g.taxable), iamt: rupees(g.igst), camt: rupees(g.cgst), samt: rupees(g.sgst), csamt: rupees(g.cess) }));
  if (exp.length) portal.exp = ['WPAY', 'WOPAY'].map((t) => ({ exp_typ: t, inv: exp.filter((e) => e.exp_typ === t).map((e) => Object.fromEntries(Object.entries(e).filter(([k]) => k !== 'exp_typ'))) })).filter((e) => e.inv.length);
  portal.cdnr = [...cdnrParty.entries()].map(([ctin, nt]) => ({ ctin, nt }));
  portal.nil = { inv: Object.keys(NIL_KINDS).map((k) => ({ sply_ty: k, nil_amt: rupees(nil.get(k) ?? 0), expt_amt: 0, ngsup_amt: 0 })) };
  portal.hsn = { data: hsn.map((h, i) => ({ num: i + 1, hsn_sc: h.hsn, desc: h.description, uqc: h.uqc.slice(0, 3), qty: h.quantity, rt: h.rate, txval: rupees(h.taxable), iamt: rupees(h.igst), camt: rupees(h.cgst), samt: rupees(h.sgst), csamt: rupees(h.cess) })) };

  return {
    rows,
    totals: { section: 'Net outward supplies', ...headsJson(net), invoice_value: null },
    extra: {
      sections: order.map((s) => ({ section: s, rows: sums[s].count, ...headsJson(sums[s]), invoice_value: s === 'B2CS' || s === 'NIL' ? null : rupees(s === 'HSN' ? hsn.reduce((t, h) => t + h.total, 0) : sums[s].value) })),
    },
    portal,
  };
}

export interface HsnRow extends Heads {
  hsn: string;
  description: string;
  uqc: string;
  rate: number;
  quantity: number;
  total: number;
}

/** HSN summary per HSN, unit (UQC) and rate: quantity (in thousandths, summed exactly), value and tax; returns subtract. */
export function hsnRows(docs: GstDocument[], returns: GstDocument[] = []): HsnRow[] {
  const m = new Map<string, HsnRow & { milli: number }>();
  const add = (g: GstDocument, sign: number): void => {
    for (const l of g.lines) {
      const uqc = uqcOf(l.unit);
      const key = `${l.hsn}|${uqc}|${l.tax_rate}`;
      const h = m.get(key) ?? { hsn: l.hsn, description: l.item_name, uqc, rate: l.tax_rate, quantity: 0, milli: 0, total: 0, ...zero() };
      h.milli += sign * Math.round(l.quantity * 1000);
      addTo(h, { taxable: l.taxable, igst: l.igst, cgst: l.cgst, sgst: l.sgst, cess: 0 }, sign);
      h.total += sign * (l.taxable + l.tax);
      m.set(key, h);
    }
  };
  docs.forEach((g) => add(g, 1));
  returns.forEach((g) => add(g, -1));
  return [...m.values()]
    .sort((a, b) => a.hsn.localeCompare(b.hsn) || a.uqc.localeCompare(b.uqc) || a.rate - b.rate)
    .map(({ milli, ...h }) => ({ ...h, quantity: milli / 1000 }));
}

/** The HSN summary report of a period's sales (credit notes with lines subtracted). */
export function hsnSummary(inp: GstInputs, from?: string | null, to?: string | null): Report<JsonObject> {
  const rows = hsnRows(salesOf(inp, from, to).map((s) => s.g), notesOf(inp, from, to).filter((n) => Array.isArray(n.doc.items) && n.doc.items.length).map((n) => n.g));
  const t = zero();
  let total = 0;
  for (const h of rows) {
    addTo(t, h);
    total += h.total;
  }
  return {
    rows: rows.map((h) => ({ hsn: h.hsn || 'None', description: h.description, uqc: h.uqc, rate: h.rate, quantity: h.quantity, ...headsJson(h), total_value: rupees(h.total) })),
    totals: { hsn: 'Total', ...headsJson(t), total_value: rupees(total) },
  };
}

function purchasesOf(inp: GstInputs, from?: string | null, to?: string | null): Array<{ doc: JsonObject; g: GstDocument }> {
  return inp.purchaseInvoices
    .filter((d) => booked(d) && within(dayOf(d, 'bill_date', 'invoice_date'), from, to))
    .map((doc) => {
      const vendor = doc.vendor_id === null || doc.vendor_id === undefined ? null : inp.parties.get(Number(doc.vendor_id)) ?? null;
      return { doc, g: gstDocument(doc, inp.homeState, partyState(vendor) || inp.homeState) };
    });
}

/** Uses input tax credit against the tax payable in the order the law sets: IGST first (IGST, CGST, SGST), then CGST (CGST, IGST), then SGST (SGST, IGST). */
export function setOff(payable: Heads, credit: Heads): { byCredit: Heads; cash: Heads; carried: Heads } {
  const due = { ...payable };
  const left = { ...credit };
  const byCredit = zero();
  const use = (from: 'igst' | 'cgst' | 'sgst' | 'cess', to: 'igst' | 'cgst' | 'sgst' | 'cess'): void => {
    const n = Math.max(0, Math.min(left[from], due[to]));
    left[from] -= n;
    due[to] -= n;
    byCredit[to] += n;
  };
  use('igst', 'igst'); use('igst', 'cgst'); use('igst', 'sgst');
  use('cgst', 'cgst'); use('cgst', 'igst');
  use('sgst', 'sgst'); use('sgst', 'igst');
  use('cess', 'cess');
  return { byCredit, cash: { ...due, taxable: 0 }, carried: { ...left, taxable: 0 } };
}

/**
 * GSTR-3B for one month: table 3.1 (outward supplies by kind, credit notes subtracted; inward supplies
 * on reverse charge), table 4 (ITC from purchase bills, reversed on debit notes, net) and the tax
 * payable by head, paid through credit and in cash.
 */
export function gstr3b(inp: GstInputs, from?: string | null, to?: string | null): Report<JsonObject> {
  const taxed = zero();
  const zeroRated = zero();
  const nilRated = zero();
  const rcm = zero();
  const itc = zero();
  const reversed = zero();
  for (const s of salesOf(inp, from, to)) {
    for (const r of byRate(s.g)) addTo(s.doc.is_export === true ? zeroRated : r.rate > 0 ? taxed : nilRated, r);
  }
  for (const n of notesOf(inp, from, to)) for (const r of byRate(n.g)) addTo(r.rate > 0 ? taxed : nilRated, r, -1);
  const bills = new Map(inp.purchaseInvoices.map((d) => [Number(d.id), d]));
  for (const p of purchasesOf(inp, from, to)) {
    const heads = { taxable: p.g.taxable, igst: p.g.igst, cgst: p.g.cgst, sgst: p.g.sgst, cess: 0 };
    if (p.doc.reverse_charge === true) addTo(rcm, heads);
    addTo(itc, heads);
  }
  for (const d of inp.debitNotes.filter((x) => booked(x) && within(dayOf(x, 'date', 'debit_note_date'), from, to))) {
    const vendor = d.vendor_id === null || d.vendor_id === undefined ? null : inp.parties.get(Number(d.vendor_id)) ?? null;
    const original = d.purchase_invoice_id === null || d.purchase_invoice_id === undefined ? null : bills.get(Number(d.purchase_invoice_id)) ?? null;
    const g = noteGst(d, original, inp.homeState, partyState(vendor) || inp.homeState);
    addTo(reversed, { taxable: g.taxable, igst: g.igst, cgst: g.cgst, sgst: g.sgst, cess: 0 });
  }
  const net = zero();
  addTo(net, itc);
  addTo(net, reversed, -1);
  const rcmItc = { ...rcm };
  const otherItc = zero();
  addTo(otherItc, itc);
  addTo(otherItc, rcm, -1);
  const payable = zero();
  addTo(payable, taxed);
  addTo(payable, zeroRated);
  payable.taxable = 0;
  const { byCredit, cash, carried } = setOff(payable, { ...net, igst: Math.max(0, net.igst), cgst: Math.max(0, net.cgst), sgst: Math.max(0, net.sgst), cess: Math.max(0, net.cess) });
  // Tax on reverse charge is paid in cash; its credit is taken in table 4 above.
  addTo(cash, { ...rcm, taxable: 0 });
  const taxOnly = (h: Heads): Heads => ({ ...h, taxable: 0 });
  const row = (table: string, description: string, h: Heads, withValue = true): JsonObject => ({ table, description, ...headsJson(h), taxable_value: withValue ? rupees(h.taxable) : null });
  const rows = [
    row('3.1(a)', 'Outward taxable supplies (other than zero rated, nil rated and exempted)', taxed),
    row('3.1(b)', 'Outward taxable supplies (zero rated)', zeroRated),
    row('3.1(c)', 'Other outward supplies (nil rated, exempted)', nilRated),
    row('3.1(d)', 'Inward supplies (liable to reverse charge)', rcm),
    row('3.1(e)', 'Non-GST outward supplies', zero()),
    row('4(A)(3)', 'ITC: inward supplies liable to reverse charge', taxOnly(rcmItc), false),
    row('4(A)(5)', 'ITC: all other ITC (purchase bills)', taxOnly(otherItc), false),
    row('4(B)(2)', 'ITC reversed: others (debit notes)', taxOnly(reversed), false),
    row('4(C)', 'Net ITC available (A) - (B)', taxOnly(net), false),
    row('6.1', 'Tax payable', { ...taxOnly(payable), igst: payable.igst + rcm.igst, cgst: payable.cgst + rcm.cgst, sgst: payable.sgst + rcm.sgst, cess: payable.cess + rcm.cess }, false),
    row('6.1', 'Paid through ITC', byCredit, false),
    row('6.1', 'ITC carried forward', carried, false),
  ];
  return { rows, totals: row('6.1', 'Paid in cash', cash, false) };
}
