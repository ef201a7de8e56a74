// How large a line of a document may be. A quantity or rate beyond these is a slip of the keyboard
// (a barcode scanned into the quantity, a price typed twice), not a sale, and would store an
// absurd bill.

/** Ten lakh units on one line. */
export const MAX_QUANTITY = 1_000_000
/** One crore rupees for one unit. */
export const MAX_RATE = 10_000_000

/** Why a line's quantity cannot be saved, or null when it can. */
export function quantityError(quantity: number | null): string | null {
  if (quantity === null || !(quantity >= 0.01)) return 'Quantity must be greater than 0'
  if (quantity > MAX_QUANTITY) return 'Quantity may not be more than 10,00,000'
  return null
}

/** Why a line's rate cannot be saved, or null when it can. */
export function rateError(rate: number | null): string | null {
  if (rate === null || !(rate >= 0)) return 'Unit price must be positive'
  if (rate > MAX_RATE) return 'Rate may not be more than Rs 1,00,00,000'
  return null
}
