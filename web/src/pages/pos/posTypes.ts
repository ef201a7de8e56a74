// The POS page's data: what the options answer carries and what the cart holds.

export interface PosUnit {
  id: number
  name: string
  conversion_rate: number | null
  is_base?: boolean
}

export interface PosItem {
  id: number
  name: string
  sku: string | null
  barcode: string | null
  units: PosUnit[]
  default_sales_unit_id: number | null
  unit_id: number | null
  unit_name: string | null
  sale_price: number
  mrp: number | null
  current_stock: number
  tax_id: number | null
  tax_rate: number | null
  is_tax_inclusive: boolean
  category_id: number | null
  company_id: number | null
  is_pos_favourite: boolean
  pos_price_warning: boolean
}

export interface NamedOption {
  id: number
  name: string
}

export interface PosCustomer {
  id: number
  name: string
  phone: string | null
}

export interface PosPaymentDefault {
  id: number
  name: string
  type: string
  has_cheque_facility: boolean
}

export interface PosOptions {
  items: PosItem[]
  categories: Array<NamedOption & { image_urls?: { thumb?: string | null } | null }>
  companies: NamedOption[]
  warehouses: NamedOption[]
  customers: PosCustomer[]
  system_cash_payment_method: NamedOption | null
  pos_payment_default: PosPaymentDefault | null
  primary_price_category: NamedOption | null
}

export interface CartLine {
  item: PosItem
  qty: number
  unitPrice: number
  unit_id: number | null
  unit_name: string
  conversion_rate: number
}

/** A toast the page shows for a refused or noteworthy cart change. */
export interface PosNotice {
  severity: 'success' | 'info' | 'warn' | 'error'
  summary: string
  detail: string
  life: number
}

export interface CreditNote {
  id: number
  invoice_id: number | string | null
  amount: number
}

/** One payment slot per method, in whole rupees, and the applied credit note. */
export interface PaymentState {
  cash: number
  other: number
  isCheque: boolean
  creditNote: { id: number; amount: number } | null
}

/** A chosen party, a walk-in with optional name and phone, or nobody (walk-in with both empty). */
export interface CustomerState {
  customerId: number | null
  walkinName: string
  walkinPhone: string
}

export interface DiscountState {
  isPercent: boolean
  input: number
}

/** At most one edit: an online invoice, a server draft, or a queued sale being corrected. */
export type EditState =
  | { kind: 'online'; id: number; number: string | null; date: string | null }
  | { kind: 'draft'; id: number }
  | { kind: 'queued'; localId: string; reference: string }
  | null
