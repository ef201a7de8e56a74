// The receipt printer service: which printer, how it is reached, and sending bytes to it.
import { computed, ref } from 'vue'
import { createDriver, listHostPrinters } from './printerDrivers'
import { NO_PRINTER_CONNECTED, UNSUPPORTED_TEXT, friendlyPrinterError, isCancelledChoice } from './printerErrors'
import { readDescriptor, readPaperWidth, readSilent, widthChars as columnsFor } from './printerSettings'
import type { PaperWidth } from './printerSettings'
import { POS_PAPER_WIDTH_KEY, POS_PRINTER_DEVICE_KEY, POS_PRINT_SILENT_KEY } from '@shell/storageKeys'
import type { PrinterDriver, PrinterEntry, PrinterEnvironment, PrinterKind } from './printerTypes'

export type PrinterStatus = 'idle' | 'connecting' | 'ready' | 'printing' | 'error'

export function createReceiptPrinter(env: PrinterEnvironment, storage: Storage) {
  const nativeSupported = env.host !== null
  const usbSupported = env.usb !== null
  const serialSupported = env.serial !== null
  const isSupported = nativeSupported || usbSupported || serialSupported

  const silentEnabled = ref(readSilent(storage))
  const nativePrinters = ref<PrinterEntry[]>([])
  const status = ref<PrinterStatus>('idle')
  const lastError = ref<string | null>(null)
  const deviceLabel = ref(readDescriptor(storage)?.label ?? '')
  const paperWidth = ref<PaperWidth>(readPaperWidth(storage))
  const widthChars = computed(() => columnsFor(paperWidth.value))
  const isConnected = computed(() => deviceLabel.value !== '')
  let driver: PrinterDriver | null = null

  async function closeQuietly(d: PrinterDriver | null) {
    try {
      await d?.close()
    } catch {
      // a vanished device has nothing left to close
    }
  }

  function setSilent(on: boolean) {
    silentEnabled.value = on
    storage.setItem(POS_PRINT_SILENT_KEY, on ? '1' : '0')
  }

  function setPaperWidth(width: PaperWidth) {
    paperWidth.value = width === '58' ? '58' : '80'
    storage.setItem(POS_PAPER_WIDTH_KEY, paperWidth.value)
  }

  async function refreshNativePrinters() {
    if (!env.host) return
    try {
      nativePrinters.value = await listHostPrinters(env.host)
    } catch {
      nativePrinters.value = []
    }
  }

  async function attach(kind: PrinterKind, printerName?: string): Promise<boolean> {
    const candidate = createDriver(kind, env, printerName)
    if (!candidate.supported) {
      lastError.value = UNSUPPORTED_TEXT[kind]
      status.value = 'error'
      return false
    }
    status.value = 'connecting'
    lastError.value = null
    try {
      const descriptor = await candidate.connect()
      if (driver !== candidate) await closeQuietly(driver)
      driver = candidate
      storage.setItem(POS_PRINTER_DEVICE_KEY, JSON.stringify(descriptor))
      deviceLabel.value = descriptor.label
      setSilent(true)
      status.value = 'ready'
      return true
    } catch (e) {
      if (kind === 'native' || !isCancelledChoice(e)) lastError.value = friendlyPrinterError(e)
      status.value = isConnected.value ? 'ready' : 'idle'
      return false
    }
  }

  const connectNative = (printerName?: string) => attach('native', printerName)
  const connect = (kind: 'usb' | 'serial') => attach(kind)

  /** Re-attaches the remembered printer when silent printing is on; never throws. */
  async function reconnect(): Promise<boolean> {
    const descriptor = readDescriptor(storage)
    if (!silentEnabled.value || !descriptor) return false
    try {
      const candidate = createDriver(descriptor.kind, env)
      if (!candidate.supported || !(await candidate.reconnect(descriptor))) return false
      if (driver !== candidate) await closeQuietly(driver)
      driver = candidate
      deviceLabel.value = descriptor.label
      status.value = 'ready'
      return true
    } catch {
      return false
    }
  }

  async function disconnect() {
    const old = driver
    driver = null
    await closeQuietly(old)
    deviceLabel.value = ''
    storage.removeItem(POS_PRINTER_DEVICE_KEY)
    setSilent(false)
    status.value = 'idle'
  }

  async function printBytes(bytes: Uint8Array): Promise<void> {
    if (!driver) throw new Error(NO_PRINTER_CONNECTED)
    status.value = 'printing'
    try {
      await driver.write(bytes)
      status.value = 'ready'
    } catch (e) {
      status.value = 'error'
      lastError.value = friendlyPrinterError(e)
      throw e
    }
  }

  /** Silent printing can be tried: supported, switched on, a printer remembered. */
  const canPrintSilently = computed(() => isSupported && silentEnabled.value && isConnected.value)

  return {
    nativeSupported,
    usbSupported,
    serialSupported,
    isSupported,
    silentEnabled,
    nativePrinters,
    status,
    lastError,
    deviceLabel,
    paperWidth,
    widthChars,
    isConnected,
    canPrintSilently,
    refreshNativePrinters,
    connectNative,
    connect,
    reconnect,
    disconnect,
    setSilent,
    setPaperWidth,
    printBytes,
  }
}

export type ReceiptPrinter = ReturnType<typeof createReceiptPrinter>
