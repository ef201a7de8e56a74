// Printer drivers and the parts of WebUSB / Web Serial they use (the DOM library does not type these).
export type PrinterKind = 'native' | 'usb' | 'serial'

/** What is remembered of a printer on this device. */
export interface PrinterDescriptor {
  kind: PrinterKind
  label: string
  systemName?: string
  usbVendorId?: number
  usbProductId?: number
  serialNumber?: string
}

export interface PrinterDriver {
  readonly kind: PrinterKind
  readonly supported: boolean
  connect(): Promise<PrinterDescriptor>
  reconnect(descriptor: PrinterDescriptor): Promise<boolean>
  write(bytes: Uint8Array): Promise<void>
  close(): Promise<void>
}

/** `printer_list` entry. */
export interface PrinterEntry {
  name: string
  isDefault: boolean
}

export interface HostInvoker {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>
}

export interface UsbEndpointLike {
  endpointNumber: number
  direction: 'in' | 'out'
  type: 'bulk' | 'interrupt' | 'isochronous'
}

export interface UsbInterfaceLike {
  interfaceNumber: number
  alternates: Array<{ endpoints: UsbEndpointLike[] }>
}

export interface UsbDeviceLike {
  vendorId: number
  productId: number
  serialNumber?: string | null
  productName?: string | null
  opened: boolean
  configuration: { interfaces: UsbInterfaceLike[] } | null
  open(): Promise<void>
  selectConfiguration(value: number): Promise<void>
  claimInterface(interfaceNumber: number): Promise<void>
  releaseInterface(interfaceNumber: number): Promise<void>
  transferOut(endpointNumber: number, data: Uint8Array): Promise<unknown>
  close(): Promise<void>
}

export interface UsbLike {
  requestDevice(options: { filters: unknown[] }): Promise<UsbDeviceLike>
  getDevices(): Promise<UsbDeviceLike[]>
}

export interface SerialPortLike {
  getInfo(): { usbVendorId?: number; usbProductId?: number }
  open(options: { baudRate: number }): Promise<void>
  readonly writable: WritableStream<Uint8Array> | null
  close(): Promise<void>
}

export interface SerialLike {
  requestPort(): Promise<SerialPortLike>
  getPorts(): Promise<SerialPortLike[]>
}

/** What the drivers may reach; absent members mean "not offered here". */
export interface PrinterEnvironment {
  host: HostInvoker | null
  usb: UsbLike | null
  serial: SerialLike | null
  /** Baud rate for serial printers, read when a port is opened. */
  baudRate(): number
}
