// Zoom, panning and frame height of the print preview's canvas.
import { onScopeDispose, ref } from 'vue'
import { zoomIn, zoomOut } from './previewHtml'

export const INITIAL_FRAME_HEIGHT = 900

export function usePreviewViewport() {
  const zoom = ref(1)
  const frameHeight = ref(INITIAL_FRAME_HEIGHT)
  let observer: ResizeObserver | null = null
  let drag: { x: number; y: number; left: number; top: number } | null = null

  function reset() {
    zoom.value = 1
    frameHeight.value = INITIAL_FRAME_HEIGHT
  }

  function measure(frame: HTMLIFrameElement) {
    const doc = frame.contentDocument
    if (!doc?.documentElement) return
    frameHeight.value = Math.max(doc.documentElement.scrollHeight, doc.body?.scrollHeight ?? 0)
  }

  /** Follows the content's height: now, when it resizes, and as each image arrives. */
  function track(frame: HTMLIFrameElement) {
    observer?.disconnect()
    measure(frame)
    const doc = frame.contentDocument
    if (!doc?.body) return
    if (typeof ResizeObserver !== 'undefined') {
      observer = new ResizeObserver(() => measure(frame))
      observer.observe(doc.body)
    }
    for (const img of doc.images) if (!img.complete) img.addEventListener('load', () => measure(frame), { once: true })
  }

  function startPan(event: PointerEvent, viewport: HTMLElement) {
    drag = { x: event.clientX, y: event.clientY, left: viewport.scrollLeft, top: viewport.scrollTop }
    viewport.setPointerCapture?.(event.pointerId)
  }

  function pan(event: PointerEvent, viewport: HTMLElement) {
    if (!drag) return
    viewport.scrollLeft = drag.left - (event.clientX - drag.x)
    viewport.scrollTop = drag.top - (event.clientY - drag.y)
  }

  function endPan() {
    drag = null
  }

  onScopeDispose(() => observer?.disconnect())

  return {
    zoom,
    frameHeight,
    reset,
    track,
    zoomIn: () => (zoom.value = zoomIn(zoom.value)),
    zoomOut: () => (zoom.value = zoomOut(zoom.value)),
    resetZoom: () => (zoom.value = 1),
    startPan,
    pan,
    endPan,
  }
}
