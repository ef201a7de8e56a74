// The one in-app print preview: what it shows and in which mode.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import { stripAutoPrintScripts } from './previewHtml'

export type PreviewMode = 'document' | 'thermal' | 'pdf'

export const DEFAULT_PREVIEW_TITLE = 'Print Preview'
export const POS_RECEIPT_TITLE = 'POS Receipt'

export interface FileUrls {
  create(file: Blob): string
  revoke(url: string): void
}

const browserUrls: FileUrls = {
  create: (file) => URL.createObjectURL(file),
  revoke: (url) => URL.revokeObjectURL(url),
}

export function createPrintPreview(urls: FileUrls = browserUrls) {
  const visible = ref(false)
  const mode = ref<PreviewMode>('document')
  const html = ref('')
  const pdfUrl = ref<string | null>(null)
  const title = ref(DEFAULT_PREVIEW_TITLE)

  function revokePdf() {
    if (pdfUrl.value) urls.revoke(pdfUrl.value)
    pdfUrl.value = null
  }

  function showHtml(kind: 'document' | 'thermal', content: string, heading: string) {
    revokePdf()
    mode.value = kind
    html.value = stripAutoPrintScripts(content)
    title.value = heading
    visible.value = true
  }

  const showDocument = (content: string, heading = DEFAULT_PREVIEW_TITLE) => showHtml('document', content, heading)
  const showThermal = (content: string, heading = POS_RECEIPT_TITLE) => showHtml('thermal', content, heading)

  /** Thermal for the "Thermal" size, the document view for every other size. */
  function showPrint(content: string, size: string, heading = DEFAULT_PREVIEW_TITLE) {
    showHtml(size === 'Thermal' ? 'thermal' : 'document', content, heading)
  }

  function showPdf(file: Blob, heading = DEFAULT_PREVIEW_TITLE) {
    revokePdf()
    pdfUrl.value = urls.create(file)
    html.value = ''
    mode.value = 'pdf'
    title.value = heading
    visible.value = true
  }

  function close() {
    visible.value = false
    html.value = ''
    revokePdf()
  }

  return { visible, mode, html, pdfUrl, title, showDocument, showThermal, showPrint, showPdf, close }
}

export const usePrintPreview = defineStore('printPreview', () => createPrintPreview())
