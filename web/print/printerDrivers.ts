import {
  NATIVE_BRIDGE_UNAVAILABLE,
  NO_BULK_OUT_ENDPOINT,
  NO_PRINTER_CONNECTED,
  NO_PRINTER_INSTALLED,
  NO_SERIAL_PRINTER,
  NO_USB_PRINTER,
  errorMessage,
} from './printerErrors'
import type {
  HostInvoker,
  PrinterDriver,
  PrinterEntry,
  PrinterEnvironment,
  PrinterKind,
  SerialLike,
  SerialPortLike,
  UsbDeviceLike,
  UsbLike,
} from './printerTypes'

const hex4 = (n: number | undefined) => (n ?? 0).toString(16).padStart(4, '0')

/** The host's printer list; host failures become Errors carrying the host's text. */
export async function listHostPrinters(host: HostInvoker): Promise<PrinterEntry[]> {
  try {
    const list = await host.invoke('printer_list')
    if (!Array.isArray(list)) return []
    return list.flatMap((p: { name?: unknown; isDefault?: unknown }) =>
      typeof p?.name === 'string' && p.name ? [{ name: p.name, isDefault: p.isDefault === true }] : [],
    )
  } catch (e) {
    throw new Error(errorMessage(e))
  }
}

export function createNativeDriver(host: HostInvoker | null, printerName?: string): PrinterDriver {
  let name = printerName ?? ''
  return {
    kind: 'native',
    supported: host !== null,
    async connect() {
      if (!host) throw new Error(NATIVE_BRIDGE_UNAVAILABLE)
      if (!name) {
        const list = await listHostPrinters(host)
        const chosen = list.find((p) => p.isDefault) ?? list[0]
        if (!chosen) throw new Error(NO_PRINTER_INSTALLED)
        name = chosen.name
      }
      return { kind: 'native', systemName: name, label: name }
    },
    async reconnect(descriptor) {
      if (!host || !descriptor.systemName) return false
      const list = await listHostPrinters(host)
      if (!list.some((p) => p.name === descriptor.systemName)) return false
      name = descriptor.systemName
      return true
    },
    async write(bytes) {
      if (!host || !name) throw new Error(NO_PRINTER_CONNECTED)
      try {
        await host.invoke('printer_print_raw', { printer: name, data: Array.from(bytes) })
      } catch (e) {
        throw new Error(errorMessage(e))
      }
    },
    async close() {},
  }
}

export function createUsbDriver(usb: UsbLike | null): PrinterDriver {
  let device: UsbDeviceLike | null = null
  let claimed: { interfaceNumber: number; endpointNumber: number } | null = null

  async function claim(d: UsbDeviceLike) {
    if (!d.opened) await d.open()
    if (!d.configuration) await d.selectConfiguration(1)
    for (const iface of d.configuration?.interfaces ?? []) {
      for (const alternate of iface.alternates) {
        const endpoint = alternate.endpoints.find((e) => e.direction === 'out' && e.type === 'bulk')
        if (!endpoint) continue
        await d.claimInterface(iface.interfaceNumber)
        claimed = { interfaceNumber: iface.interfaceNumber, endpointNumber: endpoint.endpointNumber }
        return
      }
    }
    throw new Error(NO_BULK_OUT_ENDPOINT)
  }

  return {
    kind: 'usb',
    supported: usb !== null,
    async connect() {
      if (!usb) throw new Error(NO_USB_PRINTER)
      const d = await usb.requestDevice({ filters: [] })
      await claim(d)
      device = d
      return {
        kind: 'usb',
        usbVendorId: d.vendorId,
        usbProductId: d.productId,
        ...(d.serialNumber ? { serialNumber: d.serialNumber } : {}),
        label: d.productName || `USB ${hex4(d.vendorId)}:${hex4(d.productId)}`,
      }
    },
    async reconnect(descriptor) {
      if (!usb) return false
      const found = (await usb.getDevices()).find(
        (d) =>
          d.vendorId === descriptor.usbVendorId &&
          d.productId === descriptor.usbProductId &&
          (!descriptor.serialNumber || d.serialNumber === descriptor.serialNumber),
      )
      if (!found) return false
      device = found
      claimed = null
      return true
    },
    async write(bytes) {
      if (!device) throw new Error(NO_USB_PRINTER)
      if (!claimed) await claim(device)
      await device.transferOut((claimed as { endpointNumber: number }).endpointNumber, bytes)
    },
    async close() {
      const d = device
      const c = claimed
      device = null
      claimed = null
      if (!d) return
      try {
        if (c) await d.releaseInterface(c.interfaceNumber)
      } catch {
        // closing anyway
      }
      try {
        await d.close()
      } catch {
        // already gone
      }
    },
  }
}

export function createSerialDriver(serial: SerialLike | null, baudRate: () => number): PrinterDriver {
  let port: SerialPortLike | null = null
  let opened = false

  async function openPort(p: SerialPortLike) {
    if (opened && p.writable) return
    await p.open({ baudRate: baudRate() })
    opened = true
  }

  return {
    kind: 'serial',
    supported: serial !== null,
    async connect() {
      if (!serial) throw new Error(NO_SERIAL_PRINTER)
      const p = await serial.requestPort()
      opened = false
      await openPort(p)
      port = p
      const info = p.getInfo()
      return {
        kind: 'serial',
        usbVendorId: info.usbVendorId,
        usbProductId: info.usbProductId,
        label: info.usbVendorId === undefined ? 'Serial port' : `Serial ${hex4(info.usbVendorId)}:${hex4(info.usbProductId)}`,
      }
    },
    async reconnect(descriptor) {
      if (!serial) return false
      const found = (await serial.getPorts()).find((p) => {
        const info = p.getInfo()
        return info.usbVendorId === descriptor.usbVendorId && info.usbProductId === descriptor.usbProductId
      })
      if (!found) return false
      port = found
      opened = false
      return true
    },
    async write(bytes) {
      if (!port) throw new Error(NO_SERIAL_PRINTER)
      await openPort(port)
      const writable = port.writable
      if (!writable) throw new Error(NO_SERIAL_PRINTER)
      const writer = writable.getWriter()
      try {
        await writer.write(bytes)
      } finally {
        writer.releaseLock()
      }
    },
    async close() {
      const p = port
      port = null
      opened = false
      try {
        await p?.close()
      } catch {
        // already closed
      }
    },
  }
}

export function createDriver(kind: PrinterKind, env: PrinterEnvironment, printerName?: string): PrinterDriver {
  if (kind === 'native') return createNativeDriver(env.host, printerName)
  if (kind === 'usb') return createUsbDriver(env.usb)
  return createSerialDriver(env.serial, env.baudRate)
}

