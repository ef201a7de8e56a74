// Adapted from the web UI's config: the same TypeScript rules, Node globals, no Vue.
import js from '@eslint/js'
import tseslint from 'typescript-eslint'
import globals from 'globals'

export default tseslint.config(
  { ignores: ['node_modules/**', 'dev-keys/**'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    languageOptions: { globals: { ...globals.node } },
    rules: {
      '@typescript-eslint/no-explicit-any': 'error',
    },
  },
  {
    // Printer byte streams are matched with their ESC/GS control codes.
    files: ['test/**/*.ts'],
    rules: { 'no-control-regex': 'off' },
  },
)
