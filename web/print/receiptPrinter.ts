// The page-wide receipt printer, built on what this page offers.
import { defineStore } from 'pinia'
import { invokeCommand, isDesktopHost } from '@shell/bridge'
import { readBaudRate } from './printerSettings'
import type { PrinterEnvironment, SerialLike, UsbLike } from './printerTypes'
import { createReceiptPrinter } from './receiptPrinterService'

interface NavigatorWithDevices {
  usb?: UsbLike
  serial?: SerialLike
}

export function browserPrinterEnvironment(): PrinterEnvironment {
  const nav = (typeof navigator === 'undefined' ? {} : navigator) as NavigatorWithDevices
  return {
    host: isDesktopHost() ? { invoke: (cmd, args) => invokeCommand(cmd, args) } : null,
    usb: nav.usb ?? null,
    serial: nav.serial ?? null,
    baudRate: () => readBaudRate(localStorage),
  }
}

export const useReceiptPrinter = defineStore('receiptPrinter', () =>
  createReceiptPrinter(browserPrinterEnvironment(), localStorage),
)
