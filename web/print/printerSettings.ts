// Reading and writing the printer's per-device settings.
import { z } from 'zod'
import { POS_PAPER_WIDTH_KEY, POS_PRINTER_BAUD_KEY, POS_PRINTER_DEVICE_KEY, POS_PRINT_SILENT_KEY } from '@shell/storageKeys'
import type { PrinterDescriptor } from './printerTypes'

export type PaperWidth = '80' | '58'

export const DEFAULT_BAUD_RATE = 9600

const descriptorSchema = z.object({
  kind: z.enum(['native', 'usb', 'serial']),
  label: z.string(),
  systemName: z.string().optional(),
  usbVendorId: z.number().optional(),
  usbProductId: z.number().optional(),
  serialNumber: z.string().optional(),
})

export function widthChars(width: PaperWidth): number {
  return width === '58' ? 32 : 48
}

export function readPaperWidth(storage: Storage): PaperWidth {
  return storage.getItem(POS_PAPER_WIDTH_KEY) === '58' ? '58' : '80'
}

export function readSilent(storage: Storage): boolean {
  return storage.getItem(POS_PRINT_SILENT_KEY) === '1'
}

/** The remembered printer; an unreadable entry counts as none. */
export function readDescriptor(storage: Storage): PrinterDescriptor | null {
  const raw = storage.getItem(POS_PRINTER_DEVICE_KEY)
  if (!raw) return null
  try {
    const parsed = descriptorSchema.safeParse(JSON.parse(raw))
    return parsed.success ? parsed.data : null
  } catch {
    return null
  }
}

export function readBaudRate(storage: Storage): number {
  const value = Number(storage.getItem(POS_PRINTER_BAUD_KEY) ?? '')
  return Number.isInteger(value) && value > 0 ? value : DEFAULT_BAUD_RATE
}
