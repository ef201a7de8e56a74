/**
 * PrimeVue's AutoComplete gives focus back to its input one task after an option is picked. By then
 * the form may have moved on (to the next field, a dialog) or the user has pressed Tab, and the
 * quantity would be typed into the item field. Call from the option-select handler, for every pick:
 * a focus that arrives on the input while any pick's window is open is handed back to where focus
 * had gone.
 *
 * Tab pressed before the first late focus has run picks the highlighted option a second time and
 * schedules a second late focus, so the guard counts open windows and stays until the last closes
 * rather than answering a single focus.
 */
const openWindows = new WeakMap<HTMLElement, { count: number; handBack: (e: FocusEvent) => void }>()

export function keepFocusAfterPick(inputId: string): void {
  const input = document.getElementById(inputId)
  if (!input) return
  let guard = openWindows.get(input)
  if (!guard) {
    const handBack = (e: FocusEvent) => {
      const left = e.relatedTarget
      if (left instanceof HTMLElement && left !== input && left.isConnected) left.focus()
    }
    guard = { count: 0, handBack }
    openWindows.set(input, guard)
    input.addEventListener('focus', handBack)
  }
  guard.count += 1
  const mine = guard
  // The component schedules its own focus after this handler returns; two tasks later it has run.
  setTimeout(() => setTimeout(() => {
    mine.count -= 1
    if (mine.count > 0) return
    input.removeEventListener('focus', mine.handBack)
    openWindows.delete(input)
  }, 0), 0)
}
