// The model of one POS receipt, as the POS page builds it and the outbox stores it.
export interface ReceiptLine {
  name: string
  qty: number
  unitPrice: number
  lineTotal: number
}

export interface ReceiptPayment {
  name: string
  amount: number
}

export interface ReceiptSlip {
  companyName: string
  reference: string | null
  /** A Date, or its ISO text once the slip went through JSON (queued sales). */
  date: Date | string
  partyName: string
  partyPhone: string | null
  lines: ReceiptLine[]
  subtotal: number
  taxTotal: number
  fare: number
  discount: number
  roundOff: number
  grandTotal: number
  payments: ReceiptPayment[]
  changeDue: number
  lineCount: number
  totalQty: number
  offline: boolean
}
