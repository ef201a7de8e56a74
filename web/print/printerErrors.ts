// Texts of printer failures as the user sees them.

export const NO_PRINTER_CONNECTED = 'No printer connected'
export const NATIVE_BRIDGE_UNAVAILABLE = 'The native printing bridge is unavailable.'
export const NO_PRINTER_INSTALLED =
  'No printer is installed on this computer. Add your receipt printer in the system settings, then try again.'
export const NO_USB_PRINTER = 'No USB printer connected'
export const NO_SERIAL_PRINTER = 'No serial printer connected'
export const NO_BULK_OUT_ENDPOINT = 'This USB device has no printable (bulk OUT) endpoint.'
export const COULD_NOT_CONNECT = 'Could not connect to the printer.'
export const USB_HELD_BY_DRIVER =
  'Windows is holding this USB printer through its print driver, so direct USB printing is blocked. ' +
  'Switch the printer to COM/serial mode and use "Connect serial/COM", or just print with the normal dialog — receipts still print fine.'

export const UNSUPPORTED_TEXT = {
  usb: 'WebUSB is not available. Use the latest Chrome or Edge.',
  serial: 'Web Serial is not available. Use the latest Chrome or Edge.',
  native: 'Native printing is only available in the desktop app.',
} as const

/** The message of anything thrown: the host rejects with plain text, the browser with Error or DOMException. */
export function errorMessage(error: unknown): string {
  if (typeof error === 'string') return error
  if (error && typeof error === 'object' && 'message' in error && typeof error.message === 'string') return error.message
  return error === undefined || error === null ? '' : String(error)
}

export function friendlyPrinterError(error: unknown): string {
  const message = errorMessage(error)
  if (/claim|access|in use|busy/i.test(message)) return USB_HELD_BY_DRIVER
  return message || COULD_NOT_CONNECT
}

/** The user closed the device or port picker without choosing. */
export function isCancelledChoice(error: unknown): boolean {
  if (error && typeof error === 'object' && 'name' in error && error.name === 'NotFoundError') return true
  return /no (port|device) selected/i.test(errorMessage(error))
}
