import js from '@eslint/js'
import pluginVue from 'eslint-plugin-vue'
import { defineConfigWithVueTs, vueTsConfigs } from '@vue/eslint-config-typescript'
import globals from 'globals'

export default defineConfigWithVueTs(
  { ignores: ['dist/**', 'node_modules/**', 'e2e/.tmp/**'] },
  js.configs.recommended,
  pluginVue.configs['flat/recommended'],
  vueTsConfigs.recommended,
  {
    languageOptions: { globals: { ...globals.browser } },
    rules: {
      '@typescript-eslint/no-explicit-any': 'error',
      'vue/max-attributes-per-line': 'off',
      'vue/singleline-html-element-content-newline': 'off',
      'vue/html-self-closing': 'off',
    },
  },
  {
    // web/api is the one door to REST: only it and the shell hold the raw client (tests point it at a loopback server).
    files: ['**/*.{ts,vue}'],
    ignores: ['api/**', 'shell/**', '**/*.test.ts', 'e2e/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: [{ name: 'axios', message: 'Call the REST API through the module clients in @api.' }],
          patterns: [
            { group: ['@shell/apiClient', '**/shell/apiClient'], message: 'Call the REST API through the module clients in @api.' },
            { group: ['../../*'], message: 'Import across folders through the path aliases (@shell, @api, @app, @pages, ...).' },
          ],
        },
      ],
    },
  },
  {
    // Layers: the shell knows nothing above it; web/api sits just above the shell; offline wraps api.
    files: ['shell/**/*.{ts,vue}'],
    ignores: ['**/*.test.ts'],
    rules: {
      'no-restricted-imports': ['error', { patterns: [{ group: ['@api/*', '@offline/*', '@print/*', '@app/*', '@pages/*'], message: 'The shell is the bottom layer.' }] }],
    },
  },
  {
    files: ['api/**/*.{ts,vue}'],
    ignores: ['**/*.test.ts'],
    rules: {
      'no-restricted-imports': ['error', { patterns: [{ group: ['@offline/*', '@print/*', '@app/*', '@pages/*'], message: 'web/api depends on the shell only.' }] }],
    },
  },
  {
    files: ['e2e/**/*.{js,mjs,ts}', '*.config.{js,ts}'],
    languageOptions: { globals: { ...globals.node } },
  },
)
