// Modules that cache tenant data register a reset; sign-out runs them in registration order.
type ResetHook = () => void | Promise<void>

const hooks: ResetHook[] = []

export function registerSessionResetHook(hook: ResetHook): () => void {
  hooks.push(hook)
  return () => {
    const i = hooks.indexOf(hook)
    if (i >= 0) hooks.splice(i, 1)
  }
}

export function runSessionResetHooks(): void {
  for (const hook of [...hooks]) {
    try {
      const result = hook()
      if (result instanceof Promise) result.catch((e: unknown) => console.error('Session reset hook failed', e))
    } catch (e) {
      console.error('Session reset hook failed', e)
    }
  }
}
