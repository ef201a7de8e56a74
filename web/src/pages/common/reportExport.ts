import { invokeCommand, isDesktopHost } from '@shell/bridge'
import { toast } from '@shell/toasts'
import { requestGetPath } from '@api/moduleClients'
import type { ApiResponse } from '@api/moduleClients'
import { cleanParams } from '@api/resourceClient'
import type { QueryParams } from '@api/resourceClient'

export const EXPORT_TOASTS = {
  queued: { summary: 'Export Queued', detail: 'Your export will be sent to your email shortly.', life: 5000 },
  saved: { summary: 'Exported', life: 4000 },
  failed: { summary: 'Export Failed', detail: 'Could not export. Please try again.', life: 3000 },
} as const

export type ExportResult = { kind: 'queued' } | { kind: 'saved'; path: string } | { kind: 'downloaded'; name: string } | { kind: 'failed' }

/** The file name the server gave (`filename*` preferred), else `fallback`. */
export function fileNameOf(disposition: string | null | undefined, fallback: string): string {
  if (disposition) {
    const star = /filename\*\s*=\s*(?:UTF-8'')?([^;]+)/i.exec(disposition)
    if (star) {
      try {
        return sanitizeName(decodeURIComponent(star[1].trim().replace(/^"|"$/g, '')), fallback)
      } catch {
        // fall through to the plain form
      }
    }
    const plain = /filename\s*=\s*("([^"]*)"|[^;]+)/i.exec(disposition)
    if (plain) return sanitizeName((plain[2] ?? plain[1]).trim(), fallback)
  }
  return fallback
}

/** A name the host and the browser can save: no folders, no control characters. */
function sanitizeName(name: string, fallback: string): string {
  // eslint-disable-next-line no-control-regex
  const base = name.split(/[\\/]/).pop()?.replace(/[\u0000-\u001f<>:"|?*]/g, '_').trim() ?? ''
  return base && base !== '.' && base !== '..' ? base : fallback
}

function header(response: ApiResponse, name: string): string | null {
  const value: unknown = response.headers?.[name.toLowerCase()]
  return typeof value === 'string' ? value : null
}

function browserDownload(bytes: ArrayBuffer, name: string, type: string): void {
  const url = URL.createObjectURL(new Blob([bytes], { type: type || 'application/octet-stream' }))
  const link = document.createElement('a')
  link.href = url
  link.download = name
  link.rel = 'noopener'
  document.body.appendChild(link)
  link.click()
  link.remove()
  setTimeout(() => URL.revokeObjectURL(url), 1000)
}

/**
 * Asks the service for a report file. A 202 means the file will be mailed; otherwise the desktop host
 * saves it (and says where), or the browser downloads it.
 */
export async function exportReport(path: string, params: QueryParams = {}, fallbackName = 'export'): Promise<ExportResult> {
  try {
    const response = await requestGetPath<ArrayBuffer>(path, { params: cleanParams(params), responseType: 'arraybuffer' })
    if (response.status === 202) {
      toast('info', EXPORT_TOASTS.queued.summary, EXPORT_TOASTS.queued.detail, EXPORT_TOASTS.queued.life)
      return { kind: 'queued' }
    }
    const name = fileNameOf(header(response, 'Content-Disposition'), fallbackName)
    if (isDesktopHost()) {
      const data = Array.from(new Uint8Array(response.data))
      const saved = await invokeCommand<string>('save_download', { name, data })
      toast('success', EXPORT_TOASTS.saved.summary, `Saved to ${saved}`, EXPORT_TOASTS.saved.life)
      return { kind: 'saved', path: saved }
    }
    browserDownload(response.data, name, header(response, 'Content-Type') ?? '')
    return { kind: 'downloaded', name }
  } catch (e) {
    console.error('Export failed', e)
    toast('error', EXPORT_TOASTS.failed.summary, EXPORT_TOASTS.failed.detail, EXPORT_TOASTS.failed.life)
    return { kind: 'failed' }
  }
}
