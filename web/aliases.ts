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
