// What the totals panel shows an accountant: the taxable value, the tax split by GST type, and the
// charges, each to the paisa and adding up exactly to the net total. Pure.

export type GstKind = 'intra' | 'inter'

export interface TaxStatementInput {
  /** Net total of the document (what is sent as its bill amount). */
  net: number
  /** The document's tax amount (inclusive and exclusive taxes, after any bill discount). */
  taxAmount: number
  fare: number | null | undefined
  roundOff: number | null | undefined
  /** State code of the business and of the party; a party without one is taken as in the same state. */
  businessState: string | null | undefined
  partyState: string | null | undefined
}

export interface TaxStatement {
  kind: GstKind
  /** Net − tax − fare − round-off: the value the tax is charged on, so that the rows add up to the net. */
  taxable: number
  cgst: number
  sgst: number
  igst: number
  fare: number
  roundOff: number
  net: number
}

const paise = (v: number | null | undefined): number => (v === null || v === undefined || Number.isNaN(v) ? 0 : Math.round(Number((v * 100).toPrecision(15))))
const rupees = (p: number): number => (p === 0 ? 0 : p / 100)

/** Same state: CGST + SGST, halves of the tax (the odd paisa goes to CGST); another state: IGST. */
export function gstKind(businessState: string | null | undefined, partyState: string | null | undefined): GstKind {
  const own = (businessState ?? '').trim().toUpperCase()
  const theirs = (partyState ?? '').trim().toUpperCase()
  return own !== '' && theirs !== '' && own !== theirs ? 'inter' : 'intra'
}

export function taxStatement(input: TaxStatementInput): TaxStatement {
  const net = paise(input.net)
  const tax = paise(input.taxAmount)
  const fare = paise(input.fare)
  const roundOff = paise(input.roundOff)
  const kind = gstKind(input.businessState, input.partyState)
  const cgst = kind === 'intra' ? Math.sign(tax) * Math.ceil(Math.abs(tax) / 2) : 0
  const sgst = kind === 'intra' ? tax - cgst : 0
  return {
    kind,
    taxable: rupees(net - tax - fare - roundOff),
    cgst: rupees(cgst),
    sgst: rupees(sgst),
    igst: kind === 'inter' ? rupees(tax) : 0,
    fare: rupees(fare),
    roundOff: rupees(roundOff),
    net: rupees(net),
  }
}
