import { definePreset } from '@primeuix/themes'
import Aura from '@primeuix/themes/aura'

/** Aura with the brand colour as the primary; components take every colour from the theme's tokens (`var(--p-…)`). */
export const MerovaPreset = definePreset(Aura, {
  primitive: {
    brand: {
      50: '#fef5ee',
      100: '#fde8d7',
      200: '#fbcdae',
      300: '#f8aa7a',
      400: '#f57d45',
      500: '#f37022',
      600: '#e45316',
      700: '#bd3d14',
      800: '#963218',
      900: '#792b16',
      950: '#411309',
    },
  },
  semantic: {
    primary: {
      50: '{brand.50}',
      100: '{brand.100}',
      200: '{brand.200}',
      300: '{brand.300}',
      400: '{brand.400}',
      500: '{brand.500}',
      600: '{brand.600}',
      700: '{brand.700}',
      800: '{brand.800}',
      900: '{brand.900}',
      950: '{brand.950}',
    },
  },
})
