// Paper sizes an invoice prints on; "Thermal" is the roll the server lays out as a receipt.
export const PRINT_SIZES: Array<{ value: string; label: string }> = [
  { value: 'A4', label: 'A4' },
  { value: 'A5', label: 'A5' },
  { value: 'Thermal', label: 'Thermal roll' },
]

// Templates an invoice prints with (the server's slug): which GST copy the page is marked as.
export const PRINT_TEMPLATES: Array<{ value: string; label: string }> = [
  { value: 'original', label: 'Original for Recipient' },
  { value: 'duplicate', label: 'Duplicate for Transporter' },
  { value: 'triplicate', label: 'Triplicate for Supplier' },
]
