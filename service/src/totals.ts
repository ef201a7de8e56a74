/** Invoice arithmetic shared by the seed and the write handlers. */
// Halves of a paisa go up as on paper: x × 100 carries the binary error of x (4.015 × 100 is
// 401.49999999999994) and 15 significant digits drop it; a fixed increment is too small above 2 rupees.
export const round2 = (x: number): number => Math.round(Number((x * 100).toPrecision(15))) / 100;

export interface TaxedLine {
  quantity: number;
  unit_price: number;
  tax_rate: number;
  is_tax_inclusive: boolean;
}

export interface Totals {
  sales_value: number;
  discount_amount: number;
  tax_amount: number;
  fare: number;
  round_off: number;
  bill_amount: number;
}

export function lineTax(l: TaxedLine): number {
  const a = l.quantity * l.unit_price;
  if (!l.tax_rate) return 0;
  return l.is_tax_inclusive ? a - a / (1 + l.tax_rate / 100) : (a * l.tax_rate) / 100;
}

/**
 * Subtotal, bill discount scaled over the taxes, exclusive tax added on top, fare, and a
 * round-off to whole rupees unless the caller fixed one.
 */
export function invoiceTotals(
  lines: TaxedLine[],
  opts: { discountType?: string | null; discountValue?: number | null; fare?: number | null; roundOff?: number | null; zeroTax?: boolean } = {},
): Totals {
  const subtotal = lines.reduce((s, l) => s + l.quantity * l.unit_price, 0);
  // An export under bond (without payment of tax) charges no tax whatever the lines carry.
  const allTax = opts.zeroTax ? 0 : lines.reduce((s, l) => s + lineTax(l), 0);
  const exclTax = opts.zeroTax ? 0 : lines.filter((l) => !l.is_tax_inclusive).reduce((s, l) => s + lineTax(l), 0);
  const value = opts.discountValue ?? 0;
  let discount = 0;
  if (opts.discountType && value > 0 && subtotal > 0) {
    const raw = opts.discountType === 'percent' ? round2((subtotal * value) / 100) : round2(value);
    discount = Math.min(raw, subtotal);
  }
  const ratio = subtotal > 0 ? (subtotal - discount) / subtotal : 1;
  const fare = round2(opts.fare ?? 0);
  const grand = subtotal - discount + round2(exclTax * ratio) + fare;
  const auto = Math.round((Math.round(grand) - grand) * 100) / 100;
  const roundOff = opts.roundOff ?? auto;
  return {
    sales_value: round2(subtotal),
    discount_amount: round2(discount),
    tax_amount: round2(allTax * ratio),
    fare,
    round_off: roundOff,
    bill_amount: round2(grand + roundOff),
  };
}

/**
 * A purchase bill's totals: no bill discount, so the taxes added on top are not rounded before the
 * round-off (the form computes them the same way).
 */
export function purchaseTotals(lines: TaxedLine[], opts: { fare?: number | null; roundOff?: number | null } = {}): Totals {
  const subtotal = lines.reduce((s, l) => s + l.quantity * l.unit_price, 0);
  const allTax = lines.reduce((s, l) => s + lineTax(l), 0);
  const exclTax = lines.filter((l) => !l.is_tax_inclusive).reduce((s, l) => s + lineTax(l), 0);
  const fare = round2(opts.fare ?? 0);
  const grand = subtotal + exclTax + fare;
  const roundOff = opts.roundOff ?? Math.round((Math.round(grand) - grand) * 100) / 100;
  return { sales_value: round2(subtotal), discount_amount: 0, tax_amount: round2(allTax), fare, round_off: roundOff, bill_amount: round2(grand + roundOff) };
}

/**
 * The POS counter's arithmetic, paisa for paisa as the checkout page shows it: each inclusive
 * line's tax rounded, the exclusive tax rounded before the discount scales it, the total rounded
 * to paise before the round-off to whole rupees. A POS bill must match the cashier's screen.
 */
export function posInvoiceTotals(lines: TaxedLine[], opts: { discountType?: string | null; discountValue?: number | null; fare?: number | null } = {}): Totals {
  let gross = 0;
  let taxGross = 0;
  let exclusiveGross = 0;
  for (const l of lines) {
    const amount = l.unit_price * l.quantity;
    gross += amount;
    const r = l.tax_rate || 0;
    if (r <= 0) continue;
    if (l.is_tax_inclusive) taxGross += round2((amount * r) / (100 + r));
    else {
      taxGross += (amount * r) / 100;
      exclusiveGross += (amount * r) / 100;
    }
  }
  const subtotal = round2(gross);
  const value = opts.discountValue ?? 0;
  let discount = 0;
  if (opts.discountType && value > 0 && subtotal > 0) {
    discount = Math.min(opts.discountType === 'percent' ? round2((subtotal * value) / 100) : round2(value), subtotal);
  }
  const factor = subtotal === 0 ? 1 : (subtotal - discount) / subtotal;
  const fare = round2(Math.max(0, opts.fare ?? 0));
  const preRound = round2(subtotal - discount + round2(round2(exclusiveGross) * factor) + fare);
  const bill = Math.round(preRound);
  return {
    sales_value: subtotal,
    discount_amount: discount,
    tax_amount: round2(factor * taxGross),
    fare,
    round_off: round2(bill - preRound),
    bill_amount: bill,
  };
}
