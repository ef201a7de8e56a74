import { describe, expect, it } from 'vitest'
import {
  DOCUMENT_PREVIEW_STYLE,
  base64ToBytes,
  previewPopupFeatures,
  stripAutoPrintScripts,
  withDocumentStyles,
  zoomIn,
  zoomOut,
} from './previewHtml'

describe('stripAutoPrintScripts', () => {
  it.each([
    ['a print-on-load script', '<p>x</p><script>window.onload = function () { window.print(); }</script>', '<p>x</p>'],
    ['any case and attributes', '<SCRIPT type="text/javascript">\n window.print()\n</SCRIPT >end', 'end'],
    ['other scripts stay', '<script>var a = 1</script><script>window.print()</script>', '<script>var a = 1</script>'],
    ['a script with nested tags stays', '<script>document.write("<b>"); window.print()</script>', '<script>document.write("<b>"); window.print()</script>'],
    ['window.printer is not a print call', '<script>window.printer = 1</script>', '<script>window.printer = 1</script>'],
  ])('%s', (_case, html, out) => {
    expect(stripAutoPrintScripts(html)).toBe(out)
  })
})

describe('withDocumentStyles', () => {
  it.each([
    ['before the closing head tag', '<html><head><title>t</title></HEAD><body></body></html>', `<html><head><title>t</title>${DOCUMENT_PREVIEW_STYLE}</HEAD><body></body></html>`],
    ['in front when there is no head', '<div>x</div>', `${DOCUMENT_PREVIEW_STYLE}<div>x</div>`],
  ])('%s', (_case, html, out) => {
    expect(withDocumentStyles(html)).toBe(out)
  })

  it('styles only the screen, with sheets of 794 by at least 1123 pixels on grey', () => {
    expect(DOCUMENT_PREVIEW_STYLE).toMatch(/^<style[^>]*>@media screen\{/)
    expect(DOCUMENT_PREVIEW_STYLE).toContain('background:#e9ebee')
    expect(DOCUMENT_PREVIEW_STYLE).toContain('max-width:794px;min-height:1123px')
  })
})

describe('zoom', () => {
  it.each([
    [1, 1.15, 0.85],
    [1.9, 2, 1.75],
    [2, 2, 1.85],
    [0.45, 0.6, 0.4],
    [0.4, 0.55, 0.4],
  ])('from %d: in %d, out %d', (z, up, down) => {
    expect([zoomIn(z), zoomOut(z)]).toEqual([up, down])
  })
})

describe('previewPopupFeatures', () => {
  it.each([
    [1920, 1040, 'width=1200,height=900,left=360,top=70'],
    [1000, 700, 'width=900,height=630,left=50,top=35'],
    [1366, 728, 'width=1200,height=655,left=83,top=37'],
  ])('on a %i × %i screen', (w, h, size) => {
    expect(previewPopupFeatures(w, h)).toBe(
      `popup=yes,menubar=no,toolbar=no,location=no,status=no,resizable=yes,scrollbars=yes,${size}`,
    )
  })
})

describe('base64ToBytes', () => {
  it('decodes standard Base64 and refuses other text', () => {
    expect([...base64ToBytes('G0AbYQE=')]).toEqual([0x1b, 0x40, 0x1b, 0x61, 0x01])
    expect(() => base64ToBytes('not base64!')).toThrow()
  })
})
