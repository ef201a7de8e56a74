// Preparing HTML for the in-app print preview and for hidden-frame printing.

/** Drops each script element (no nested tags) that calls window.print(), so server print pages cannot open the dialog themselves. */
export function stripAutoPrintScripts(html: string): string {
  return html.replace(/<script\b[^>]*>([^<]*)<\/script\s*>/gi, (whole, body: string) =>
    /window\.print\s*\(\s*\)/.test(body) ? '' : whole,
  )
}

const PAGE_BLOCK = 'div[style*="translateZ"]'

export const DOCUMENT_PREVIEW_STYLE =
  '<style data-merova-preview>@media screen{' +
  'html,body{scrollbar-width:none}html::-webkit-scrollbar,body::-webkit-scrollbar{display:none}' +
  'body{margin:0;padding:10mm 12mm}' +
  `body:has(${PAGE_BLOCK}){background:#e9ebee;padding:0}` +
  `body ${PAGE_BLOCK}{background:#fff;box-sizing:border-box;max-width:794px;min-height:1123px;margin:0 auto 20px;` +
  'padding:10mm 12mm;box-shadow:0 1px 4px rgba(0,0,0,.18)}' +
  `body ${PAGE_BLOCK}:last-of-type{margin-bottom:0}` +
  '}</style>'

/** Document mode: screen-only sheet styling, before the closing head tag or else in front of the HTML. */
export function withDocumentStyles(html: string): string {
  const headEnd = html.search(/<\/head\s*>/i)
  if (headEnd < 0) return DOCUMENT_PREVIEW_STYLE + html
  return html.slice(0, headEnd) + DOCUMENT_PREVIEW_STYLE + html.slice(headEnd)
}

export const ZOOM_MIN = 0.4
export const ZOOM_MAX = 2
export const ZOOM_STEP = 0.15

const round2 = (n: number) => Math.round(n * 100) / 100

export function zoomIn(zoom: number): number {
  return Math.min(ZOOM_MAX, round2(zoom + ZOOM_STEP))
}

export function zoomOut(zoom: number): number {
  return Math.max(ZOOM_MIN, round2(zoom - ZOOM_STEP))
}

export const PREVIEW_WINDOW_NAME = 'merova-print-preview'

/** Popup features of the browser's print preview window: at most 1200 × 900, 90 % of the screen, centred. */
export function previewPopupFeatures(availWidth: number, availHeight: number): string {
  const width = Math.round(Math.min(1200, availWidth * 0.9))
  const height = Math.round(Math.min(900, availHeight * 0.9))
  const left = Math.round((availWidth - width) / 2)
  const top = Math.round((availHeight - height) / 2)
  return [
    'popup=yes',
    'menubar=no',
    'toolbar=no',
    'location=no',
    'status=no',
    'resizable=yes',
    'scrollbars=yes',
    `width=${width}`,
    `height=${height}`,
    `left=${left}`,
    `top=${top}`,
  ].join(',')
}

/** Standard Base64 to bytes; throws on text that is not Base64. */
export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text)
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
  return bytes
}
