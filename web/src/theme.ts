import { definePreset } from '@primeuix/themes'
import Aura from '@primeuix/themes/aura'

/** Aura plus the brand colour; components take every colour from the theme's tokens (`var(--p-…)`). */
export const MerovaPreset = definePreset(Aura, {
  primitive: {
    brand: { 500: '#f37022' },
  },
})
