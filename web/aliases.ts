import { fileURLToPath } from 'node:url'

const here = (folder: string): string => fileURLToPath(new URL(`./${folder}`, import.meta.url))

/** Import roots shared by vite, vitest and the e2e config; tsconfig "paths" lists the same. */
export const aliases = {
  '@shell': here('shell'),
  '@api': here('api'),
  '@app': here('app'),
  '@offline': here('offline'),
  '@print': here('print'),
  '@pages': here('src/pages'),
}

/** For the on-demand benchmarks and soaks, which drive the product with the end-to-end harness. */
export const harnessAliases = { ...aliases, '@e2e': here('e2e') }
