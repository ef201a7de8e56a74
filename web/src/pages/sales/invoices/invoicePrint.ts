// Paper sizes an invoice prints on; "Thermal" is the roll the server lays out as a receipt.
export const PRINT_SIZES: Array<{ value: string; label: string }> = [
  { value: 'A4', label: 'A4' },
  { value: 'A5', label: 'A5' },
  { value: 'Thermal', label: 'Thermal roll' },
]
