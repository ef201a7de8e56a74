// Printing through the system dialog from a hidden frame, and opening preview windows.
import { invokeCommand, isDesktopHost } from '@shell/bridge'
import { toast } from '@shell/toasts'
import { PREVIEW_WINDOW_NAME, previewPopupFeatures, stripAutoPrintScripts } from './previewHtml'

function hiddenFrame(): HTMLIFrameElement {
  const frame = document.createElement('iframe')
  frame.setAttribute('aria-hidden', 'true')
  frame.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;visibility:hidden'
  return frame
}

/**
 * Prints HTML through the system dialog; resolves once the print call has returned. The HTML (the
 * server's print page, for one) runs no script: the frame shares the app's origin, where the
 * session token is, so it is sandboxed like the preview, allowed only the print dialog.
 */
export function printHtmlInFrame(html: string): Promise<void> {
  return new Promise((resolve) => {
    const frame = hiddenFrame()
    frame.setAttribute('sandbox', 'allow-modals allow-same-origin')
    const removeLater = () => setTimeout(() => frame.remove(), 1000)
    frame.addEventListener(
      'load',
      () => {
        setTimeout(() => {
          const win = frame.contentWindow
          if (!win) {
            frame.remove()
            resolve()
            return
          }
          let removed = false
          win.addEventListener('afterprint', () => {
            removed = true
            removeLater()
          })
          win.focus()
          try {
            win.print()
          } finally {
            if (!removed) removeLater()
            resolve()
          }
        }, 150)
      },
      { once: true },
    )
    frame.srcdoc = stripAutoPrintScripts(html)
    document.body.appendChild(frame)
  })
}

/** Prints a PDF through the viewer in a hidden frame; when that fails the file opens in a new tab. */
export function printPdfInFrame(file: Blob): void {
  const url = URL.createObjectURL(file)
  const frame = hiddenFrame()
  frame.addEventListener(
    'load',
    () => {
      const win = frame.contentWindow
      if (!win) {
        frame.remove()
        return
      }
      setTimeout(() => {
        try {
          win.focus()
          win.print()
        } catch {
          window.open(url, '_blank')
        }
      }, 200)
      setTimeout(() => {
        frame.remove()
        URL.revokeObjectURL(url)
      }, 60_000)
    },
    { once: true },
  )
  frame.src = url
  document.body.appendChild(frame)
}

/** A print preview page: the host's preview window in the desktop app, a centred popup in a browser. */
export async function openPreview(path: string): Promise<void> {
  if (isDesktopHost()) {
    try {
      await invokeCommand('open_preview_window', { path })
    } catch {
      // the preview window is a convenience; the page stays usable without it
    }
    return
  }
  const popup = window.open(path, PREVIEW_WINDOW_NAME, previewPopupFeatures(window.screen.availWidth, window.screen.availHeight))
  if (!popup) toast('warn', 'Pop-up blocked', 'Allow pop-ups for this site to see the print preview.', 6000)
}
