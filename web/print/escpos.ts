// ESC/POS byte building for receipt printers. Pure: no I/O, no clock.

const ESC = 0x1b
const GS = 0x1d
const LF = 0x0a
const REPLACEMENT = 0x3f // "?"

/** Each code point up to 255 as that byte, anything else as "?". */
export function encodeText(text: string): number[] {
  const bytes: number[] = []
  for (const ch of text) {
    const code = ch.codePointAt(0) ?? REPLACEMENT
    bytes.push(code <= 0xff ? code : REPLACEMENT)
  }
  return bytes
}

/** Low eight bits of every UTF-16 unit, with no replacement (the test slip's encoding). */
export function encodeLowBytes(text: string): number[] {
  const bytes: number[] = []
  for (let i = 0; i < text.length; i++) bytes.push(text.charCodeAt(i) & 0xff)
  return bytes
}

function clampSize(n: number): number {
  return Math.min(8, Math.max(1, Math.trunc(n) || 1))
}

export const ALIGN_LEFT = 0
export const ALIGN_CENTRE = 1

/** Appends ESC/POS commands for a roll of `columns` characters. Widths count string length. */
export class EscPosBuilder {
  private readonly bytes: number[] = []

  constructor(readonly columns: number) {}

  init(): this {
    return this.push(ESC, 0x40)
  }

  align(n: number): this {
    return this.push(ESC, 0x61, n)
  }

  bold(on: boolean): this {
    return this.push(ESC, 0x45, on ? 1 : 0)
  }

  size(width = 1, height = 1): this {
    return this.push(GS, 0x21, (clampSize(width) - 1) * 16 + (clampSize(height) - 1))
  }

  text(s: string): this {
    this.bytes.push(...encodeText(s), LF)
    return this
  }

  feed(n = 1): this {
    for (let i = 0; i < n; i++) this.bytes.push(LF)
    return this
  }

  divider(ch = '-'): this {
    return this.text(ch.repeat(this.columns))
  }

  /** Left text cut or padded so the right text ends at the last column; the right text wins when space runs out. */
  twoColumns(left: string, right: string): this {
    const r = right.slice(0, this.columns)
    const room = this.columns - r.length
    const l = left.length > room ? left.slice(0, room) : left.padEnd(room, ' ')
    return this.text(l + r)
  }

  cut(): this {
    return this.feed(3).push(GS, 0x56, 0x01)
  }

  build(): Uint8Array {
    return Uint8Array.from(this.bytes)
  }

  private push(...values: number[]): this {
    this.bytes.push(...values)
    return this
  }
}
