/**
 * PrimeVue's AutoComplete gives focus back to its input one task after an option is picked. By then
 * the form may have moved on (to the next field, a dialog) or the user has pressed Tab, and the
 * quantity would be typed into the item field. Call from the option-select handler: a focus that
 * arrives on the input within that window is handed back to where focus had gone.
 */
export function keepFocusAfterPick(inputId: string): void {
  const input = document.getElementById(inputId)
  if (!input) return
  const handBack = (e: FocusEvent) => {
    const left = e.relatedTarget
    if (left instanceof HTMLElement && left !== input && left.isConnected) left.focus()
  }
  input.addEventListener('focus', handBack, { once: true })
  // The component schedules its own focus after this handler returns; two tasks later it has run.
  setTimeout(() => setTimeout(() => input.removeEventListener('focus', handBack), 0), 0)
}
