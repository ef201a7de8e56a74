import { beforeEach, describe, expect, it } from 'vitest'
import { NO_BULK_OUT_ENDPOINT, USB_HELD_BY_DRIVER } from './printerErrors'
import { readBaudRate } from './printerSettings'
import type { PrinterEnvironment, SerialLike, SerialPortLike, UsbDeviceLike, UsbInterfaceLike, UsbLike } from './printerTypes'
import { createReceiptPrinter } from './receiptPrinterService'

// Fakes stand at the navigator.usb / navigator.serial boundary and at the host bridge; the real host is exercised end to end.

class FakeUsbDevice implements UsbDeviceLike {
  opened = false
  configuration: { interfaces: UsbInterfaceLike[] } | null = null
  calls: string[] = []
  transfers: Array<[number, number[]]> = []
  claimError: Error | null = null
  constructor(
    readonly vendorId: number,
    readonly productId: number,
    readonly productName: string | null,
    readonly serialNumber: string | null,
    private readonly interfaces: UsbInterfaceLike[],
  ) {}
  async open() {
    this.calls.push('open')
    this.opened = true
  }
  async selectConfiguration(value: number) {
    this.calls.push(`select ${value}`)
    this.configuration = { interfaces: this.interfaces }
  }
  async claimInterface(n: number) {
    if (this.claimError) throw this.claimError
    this.calls.push(`claim ${n}`)
  }
  async releaseInterface(n: number) {
    this.calls.push(`release ${n}`)
  }
  async transferOut(endpoint: number, data: Uint8Array) {
    this.transfers.push([endpoint, [...data]])
  }
  async close() {
    this.calls.push('close')
    this.opened = false
  }
}

const printerInterfaces: UsbInterfaceLike[] = [
  { interfaceNumber: 0, alternates: [{ endpoints: [{ endpointNumber: 1, direction: 'in', type: 'bulk' }] }] },
  {
    interfaceNumber: 2,
    alternates: [
      { endpoints: [{ endpointNumber: 5, direction: 'out', type: 'interrupt' }] },
      { endpoints: [{ endpointNumber: 3, direction: 'in', type: 'bulk' }, { endpointNumber: 4, direction: 'out', type: 'bulk' }] },
    ],
  },
]

function fakeUsb(pick: () => Promise<FakeUsbDevice>, permitted: FakeUsbDevice[] = []): UsbLike {
  return { requestDevice: pick, getDevices: async () => permitted }
}

class FakePort implements SerialPortLike {
  opens: number[] = []
  written: number[][] = []
  closed = false
  writable: WritableStream<Uint8Array> | null = null
  constructor(private readonly info: { usbVendorId?: number; usbProductId?: number }) {}
  getInfo() {
    return this.info
  }
  async open({ baudRate }: { baudRate: number }) {
    this.opens.push(baudRate)
    this.writable = new WritableStream<Uint8Array>({ write: (chunk) => void this.written.push([...chunk]) })
  }
  async close() {
    this.closed = true
    this.writable = null
  }
}

function fakeSerial(pick: () => Promise<FakePort>, permitted: FakePort[] = []): SerialLike {
  return { requestPort: pick, getPorts: async () => permitted }
}

/** A host whose printer set the test changes; printing to a printer that is gone fails as the spooler does. */
function fakeHost(names: string[], defaultName: string | null) {
  const printed: Array<{ printer: string; data: number[] }> = []
  const host = {
    names,
    printed,
    async invoke(cmd: string, args: Record<string, unknown> = {}) {
      if (cmd === 'printer_list') return host.names.map((name) => ({ name, isDefault: name === defaultName }))
      if (cmd === 'printer_print_raw') {
        const printer = String(args.printer)
        if (!host.names.includes(printer)) throw `Could not open printer "${printer}".`
        printed.push({ printer, data: args.data as number[] })
        return null
      }
      throw `unknown command ${cmd}`
    },
  }
  return host
}

function env(parts: Partial<PrinterEnvironment>): PrinterEnvironment {
  return { host: null, usb: null, serial: null, baudRate: () => readBaudRate(localStorage), ...parts }
}

const bytes = Uint8Array.from([0x1b, 0x40, 0x41, 0x0a])

beforeEach(() => localStorage.clear())

describe('USB printers', () => {
  it('claims the first bulk OUT endpoint, remembers the device and prints through it', async () => {
    const device = new FakeUsbDevice(0x04b8, 0x0e15, 'TM-T82', 'X1', printerInterfaces)
    const printer = createReceiptPrinter(env({ usb: fakeUsb(async () => device) }), localStorage)
    expect(await printer.connect('usb')).toBe(true)
    expect(device.calls).toEqual(['open', 'select 1', 'claim 2'])
    expect(JSON.parse(localStorage.getItem('pos_printer_device')!)).toEqual({
      kind: 'usb', usbVendorId: 0x04b8, usbProductId: 0x0e15, serialNumber: 'X1', label: 'TM-T82',
    })
    expect([printer.deviceLabel.value, printer.status.value, printer.silentEnabled.value]).toEqual(['TM-T82', 'ready', true])
    expect(localStorage.getItem('pos_print_silent')).toBe('1')
    await printer.printBytes(bytes)
    expect(device.transfers).toEqual([[4, [...bytes]]])
  })

  it('labels a device without a product name by its ids', async () => {
    const device = new FakeUsbDevice(0x0fe6, 0x811e, null, null, printerInterfaces)
    const printer = createReceiptPrinter(env({ usb: fakeUsb(async () => device) }), localStorage)
    await printer.connect('usb')
    expect(printer.deviceLabel.value).toBe('USB 0fe6:811e')
    expect(JSON.parse(localStorage.getItem('pos_printer_device')!)).not.toHaveProperty('serialNumber')
  })

  it.each<[string, () => Promise<FakeUsbDevice>, string | null]>([
    ['a cancelled picker (NotFoundError)', async () => { throw new DOMException('No device selected.', 'NotFoundError') }, null],
    ['a cancelled picker (message only)', async () => { throw new Error('no device selected') }, null],
    ['a device without a bulk OUT endpoint', async () => new FakeUsbDevice(1, 2, 'Scale', null, [printerInterfaces[0]]), NO_BULK_OUT_ENDPOINT],
    [
      'a device Windows holds',
      async () => Object.assign(new FakeUsbDevice(1, 2, 'P', null, printerInterfaces), { claimError: new Error('Unable to claim interface.') }),
      USB_HELD_BY_DRIVER,
    ],
    ['an empty failure', async () => { throw new Error('') }, 'Could not connect to the printer.'],
  ])('%s', async (_case, pick, error) => {
    const printer = createReceiptPrinter(env({ usb: fakeUsb(pick) }), localStorage)
    expect(await printer.connect('usb')).toBe(false)
    expect([printer.lastError.value, printer.status.value, printer.isConnected.value]).toEqual([error, 'idle', false])
    expect(localStorage.getItem('pos_printer_device')).toBeNull()
  })

  it('a failed second connect leaves the remembered printer ready', async () => {
    const device = new FakeUsbDevice(1, 2, 'P', null, printerInterfaces)
    let calls = 0
    const usb = fakeUsb(async () => {
      if (calls++ === 0) return device
      throw new DOMException('No device selected.', 'NotFoundError')
    })
    const printer = createReceiptPrinter(env({ usb }), localStorage)
    await printer.connect('usb')
    expect(await printer.connect('usb')).toBe(false)
    expect([printer.status.value, printer.deviceLabel.value]).toEqual(['ready', 'P'])
  })

  it('reconnect finds the permitted device by vendor, product and serial number and claims it on the first write', async () => {
    localStorage.setItem('pos_print_silent', '1')
    localStorage.setItem('pos_printer_device', JSON.stringify({ kind: 'usb', label: 'TM-T82', usbVendorId: 1, usbProductId: 2, serialNumber: 'B' }))
    const other = new FakeUsbDevice(1, 2, 'TM-T82', 'A', printerInterfaces)
    const mine = new FakeUsbDevice(1, 2, 'TM-T82', 'B', printerInterfaces)
    const printer = createReceiptPrinter(env({ usb: fakeUsb(async () => mine, [other, mine]) }), localStorage)
    expect(printer.deviceLabel.value).toBe('TM-T82')
    expect(await printer.reconnect()).toBe(true)
    expect(mine.calls).toEqual([])
    await printer.printBytes(bytes)
    await printer.printBytes(bytes)
    expect(mine.calls).toEqual(['open', 'select 1', 'claim 2'])
    expect(mine.transfers).toHaveLength(2)
    expect(other.transfers).toHaveLength(0)
  })

  it('a remembered device that is not permitted stays remembered but cannot print', async () => {
    localStorage.setItem('pos_print_silent', '1')
    localStorage.setItem('pos_printer_device', JSON.stringify({ kind: 'usb', label: 'TM-T82', usbVendorId: 1, usbProductId: 2, serialNumber: 'B' }))
    const printer = createReceiptPrinter(env({ usb: fakeUsb(async () => { throw new Error('x') }, [new FakeUsbDevice(1, 2, 'T', 'A', [])]) }), localStorage)
    expect(await printer.reconnect()).toBe(false)
    expect([printer.isConnected.value, printer.status.value]).toEqual([true, 'idle'])
    await expect(printer.printBytes(bytes)).rejects.toThrow('No printer connected')
  })

  it('forget releases and closes the device and switches silent printing off', async () => {
    const device = new FakeUsbDevice(1, 2, 'P', null, printerInterfaces)
    const printer = createReceiptPrinter(env({ usb: fakeUsb(async () => device) }), localStorage)
    await printer.connect('usb')
    await printer.disconnect()
    expect(device.calls.slice(-2)).toEqual(['release 2', 'close'])
    expect([printer.deviceLabel.value, printer.status.value, printer.silentEnabled.value]).toEqual(['', 'idle', false])
    expect([localStorage.getItem('pos_printer_device'), localStorage.getItem('pos_print_silent')]).toEqual([null, '0'])
    await expect(printer.printBytes(bytes)).rejects.toThrow('No printer connected')
  })
})

describe('serial printers', () => {
  it.each([
    [null, 9600],
    ['19200', 19200],
    ['0', 9600],
    ['fast', 9600],
    ['-5', 9600],
  ])('baud rate from pos_printer_baud %s is %i', async (stored, baud) => {
    if (stored !== null) localStorage.setItem('pos_printer_baud', stored)
    const port = new FakePort({ usbVendorId: 0x0403, usbProductId: 0x6001 })
    const printer = createReceiptPrinter(env({ serial: fakeSerial(async () => port) }), localStorage)
    expect(await printer.connect('serial')).toBe(true)
    expect(port.opens).toEqual([baud])
    expect(printer.deviceLabel.value).toBe('Serial 0403:6001')
  })

  it('writes through a writer and releases it; a port without ids is "Serial port"', async () => {
    const port = new FakePort({})
    const printer = createReceiptPrinter(env({ serial: fakeSerial(async () => port) }), localStorage)
    await printer.connect('serial')
    expect(printer.deviceLabel.value).toBe('Serial port')
    await printer.printBytes(bytes)
    await printer.printBytes(bytes)
    expect(port.written).toEqual([[...bytes], [...bytes]])
    expect(port.writable?.locked).toBe(false)
    expect(port.opens).toHaveLength(1)
  })

  it('reconnect opens the permitted port on the next write', async () => {
    localStorage.setItem('pos_print_silent', '1')
    localStorage.setItem('pos_printer_device', JSON.stringify({ kind: 'serial', label: 'Serial 0403:6001', usbVendorId: 0x0403, usbProductId: 0x6001 }))
    const port = new FakePort({ usbVendorId: 0x0403, usbProductId: 0x6001 })
    const printer = createReceiptPrinter(env({ serial: fakeSerial(async () => port, [new FakePort({}), port]) }), localStorage)
    expect(await printer.reconnect()).toBe(true)
    expect(port.opens).toEqual([])
    await printer.printBytes(bytes)
    expect([port.opens, port.written]).toEqual([[9600], [[...bytes]]])
  })
})

describe('printers installed on the computer (host)', () => {
  it.each([
    [['Kitchen', 'Counter'], 'Counter', 'Counter'],
    [['Kitchen', 'Counter'], null, 'Kitchen'],
  ])('without a name connect takes the default, else the first', async (names, def, chosen) => {
    const host = fakeHost(names, def)
    const printer = createReceiptPrinter(env({ host }), localStorage)
    expect(await printer.connectNative()).toBe(true)
    expect(JSON.parse(localStorage.getItem('pos_printer_device')!)).toEqual({ kind: 'native', systemName: chosen, label: chosen })
    await printer.printBytes(bytes)
    expect(host.printed).toEqual([{ printer: chosen, data: [...bytes] }])
  })

  it('no printer installed, and native printing outside the desktop app', async () => {
    const printer = createReceiptPrinter(env({ host: fakeHost([], null) }), localStorage)
    expect(await printer.connectNative()).toBe(false)
    expect([printer.lastError.value, printer.status.value]).toEqual([
      'No printer is installed on this computer. Add your receipt printer in the system settings, then try again.', 'idle',
    ])
    const browser = createReceiptPrinter(env({}), localStorage)
    expect(await browser.connectNative('Counter')).toBe(false)
    expect([browser.lastError.value, browser.status.value]).toEqual(['Native printing is only available in the desktop app.', 'error'])
    expect(await browser.connect('serial')).toBe(false)
    expect(browser.lastError.value).toBe('Web Serial is not available. Use the latest Chrome or Edge.')
    expect(await browser.connect('usb')).toBe(false)
    expect(browser.lastError.value).toBe('WebUSB is not available. Use the latest Chrome or Edge.')
    expect(browser.isSupported).toBe(false)
  })

  it('a printer that disappears between two prints: host text, status error, reconnect recovers, nothing sent twice', async () => {
    const host = fakeHost(['Counter'], 'Counter')
    const printer = createReceiptPrinter(env({ host }), localStorage)
    await printer.connectNative('Counter')
    await printer.printBytes(Uint8Array.of(1))
    host.names = []
    await expect(printer.printBytes(Uint8Array.of(2))).rejects.toThrow('Could not open printer "Counter".')
    expect([printer.status.value, printer.lastError.value]).toEqual(['error', 'Could not open printer "Counter".'])
    expect(await printer.reconnect()).toBe(false)
    expect(printer.deviceLabel.value).toBe('Counter')
    host.names = ['Counter']
    expect(await printer.reconnect()).toBe(true)
    expect(printer.status.value).toBe('ready')
    await printer.printBytes(Uint8Array.of(3))
    expect(printer.status.value).toBe('ready')
    expect(host.printed.map((p) => p.data)).toEqual([[1], [3]])
  })

  it('refreshNativePrinters keeps the host list, or an empty one when the host fails', async () => {
    const host = fakeHost(['Counter'], 'Counter')
    const printer = createReceiptPrinter(env({ host }), localStorage)
    await printer.refreshNativePrinters()
    expect(printer.nativePrinters.value).toEqual([{ name: 'Counter', isDefault: true }])
    host.invoke = async () => { throw 'Could not enumerate printers.' }
    await printer.refreshNativePrinters()
    expect(printer.nativePrinters.value).toEqual([])
  })

  it('reconnect does nothing while silent printing is off', async () => {
    localStorage.setItem('pos_print_silent', '0')
    localStorage.setItem('pos_printer_device', JSON.stringify({ kind: 'native', label: 'Counter', systemName: 'Counter' }))
    const printer = createReceiptPrinter(env({ host: fakeHost(['Counter'], null) }), localStorage)
    expect(await printer.reconnect()).toBe(false)
    expect(printer.deviceLabel.value).toBe('Counter')
  })
})

describe('settings', () => {
  it.each([
    [null, '80', 48],
    ['58', '58', 32],
    ['80', '80', 48],
    ['57', '80', 48],
  ])('stored paper width %s reads as %s, %i columns', (stored, width, columns) => {
    if (stored !== null) localStorage.setItem('pos_paper_width', stored)
    const printer = createReceiptPrinter(env({}), localStorage)
    expect([printer.paperWidth.value, printer.widthChars.value]).toEqual([width, columns])
  })

  it('setPaperWidth and setSilent store their values', () => {
    const printer = createReceiptPrinter(env({}), localStorage)
    printer.setPaperWidth('58')
    printer.setSilent(true)
    expect([printer.widthChars.value, localStorage.getItem('pos_paper_width'), localStorage.getItem('pos_print_silent')]).toEqual([32, '58', '1'])
  })

  it('an unreadable remembered printer counts as none', () => {
    localStorage.setItem('pos_printer_device', '{"kind":"fax"')
    expect(createReceiptPrinter(env({}), localStorage).isConnected.value).toBe(false)
  })
})
