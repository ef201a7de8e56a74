/**
 * PrimeVue's AutoComplete hides its list one task after an option is picked and, in that same
 * task, focuses its input again, wherever the user has gone meanwhile. Tab pressed before that
 * task runs (no pause after Enter, or a busy page) even picks the option a second time and
 * schedules a second refocus, so the quantity would be typed into the item field.
 *
 * Bind this to the component's before-hide event, which it emits just before that focus: whatever
 * held focus then gets it back once the component is done. No time window is involved, so any
 * number of late refocuses are undone and a deliberate focus on the field is never touched.
 */
export function undoLateRefocus(inputId: string): void {
  const input = document.getElementById(inputId)
  const held = document.activeElement
  if (!input || !(held instanceof HTMLElement) || held === input || held === document.body) return
  queueMicrotask(() => {
    if (document.activeElement === input && held.isConnected) held.focus()
  })
}
