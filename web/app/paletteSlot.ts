import { shallowRef } from 'vue'
import type { Component } from 'vue'

/** The header's command palette button; the desktop shortcuts module puts its component here. */
export const paletteComponent = shallowRef<Component | null>(null)

export function providePalette(component: Component | null): void {
  paletteComponent.value = component
}
