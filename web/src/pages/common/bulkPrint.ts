import { z } from 'zod'
import { isDesktopHost } from '@shell/bridge'
import { BULK_PRINT_JOB_KEY } from '@shell/storageKeys'

export const BULK_PREVIEW_PATH = '/print/bulk-preview'

export const bulkPrintRefSchema = z.object({
  type: z.string(),
  id: z.union([z.number(), z.string()]),
  party_id: z.union([z.number(), z.string()]).nullable(),
  party_name: z.string().nullable(),
  number: z.string().nullable(),
})

export const bulkPrintJobSchema = z.object({ refs: z.array(bulkPrintRefSchema), truncated: z.boolean() })

export type BulkPrintRef = z.infer<typeof bulkPrintRefSchema>
export type BulkPrintJob = z.infer<typeof bulkPrintJobSchema>

export interface BulkPrintOpener {
  /** Same-window navigation (desktop host). */
  navigate(path: string): void
  /** The preview window of a browser. */
  openPreview(path: string): void
}

function browserPreview(path: string): void {
  window.open(path, '_blank', 'popup,width=1024,height=768')
}

/** Stores the chosen documents for the preview page and opens it. */
export function handOffBulkPrint(job: BulkPrintJob, opener: BulkPrintOpener): void {
  localStorage.setItem(BULK_PRINT_JOB_KEY, JSON.stringify(bulkPrintJobSchema.parse(job)))
  if (isDesktopHost()) opener.navigate(BULK_PREVIEW_PATH)
  else opener.openPreview(BULK_PREVIEW_PATH)
}

export const defaultBulkPreviewOpener = (navigate: (path: string) => void): BulkPrintOpener => ({
  navigate,
  openPreview: browserPreview,
})

/** The job the bulk print page left, or null when there is none or it is unreadable. */
export function readBulkPrintJob(): BulkPrintJob | null {
  try {
    const raw = localStorage.getItem(BULK_PRINT_JOB_KEY)
    if (!raw) return null
    const parsed = bulkPrintJobSchema.safeParse(JSON.parse(raw))
    return parsed.success ? parsed.data : null
  } catch {
    return null
  }
}
