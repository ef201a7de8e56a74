// Toasts from anywhere (stores, the API client); the mounted shell forwards them to PrimeVue.
export type ToastSeverity = 'success' | 'info' | 'warn' | 'error' | 'secondary' | 'contrast'

export interface ToastMessage {
  severity: ToastSeverity
  summary: string
  detail: string
  life?: number
}

type ToastSink = (message: ToastMessage) => void

let sink: ToastSink | null = null
const pending: ToastMessage[] = []

export function showToast(message: ToastMessage): void {
  if (sink) sink(message)
  else pending.push(message)
}

export function toast(severity: ToastSeverity, summary: string, detail: string, life = 5000): void {
  showToast({ severity, summary, detail, life })
}

/** Connects the toast outlet; messages shown before it existed are delivered now. */
export function setToastSink(next: ToastSink | null): void {
  sink = next
  if (sink) {
    for (const message of pending.splice(0)) sink(message)
  }
}
