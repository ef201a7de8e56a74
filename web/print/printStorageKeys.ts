// Per-device printer settings in Web Storage.
export const POS_PRINT_SILENT_KEY = 'pos_print_silent'
export const POS_PRINTER_DEVICE_KEY = 'pos_printer_device'
export const POS_PAPER_WIDTH_KEY = 'pos_paper_width'
export const POS_PRINTER_BAUD_KEY = 'pos_printer_baud'
