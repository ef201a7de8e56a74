/**
 * The printed lines of an ESC/POS receipt: ESC @ and the three-byte ESC and GS commands taken out.
 * Used by the web's receipt tests too. `keepSize` leaves GS ! (character size) in place, for checks that count double-width text twice.
 */
export function escPosLines(bytes: Uint8Array, { keepSize = false } = {}): string[] {
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 0x1b) {
      i += text[i + 1] === '@' ? 1 : 2;
    } else if (c === 0x1d) {
      if (keepSize && text[i + 1] === '!') out += text.slice(i, i + 3);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out.split('\n');
}
