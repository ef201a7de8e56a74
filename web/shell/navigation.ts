// Full page navigations, kept in one place so that the tests can observe them.
export const pageNavigation = {
  assign(url: string): void {
    window.location.assign(url)
  },
  reload(): void {
    window.location.reload()
  },
}

/** Full navigation to /login (with an optional query), skipped when already there. */
export function goToLogin(query?: Record<string, string>): void {
  if (window.location.pathname === '/login') return
  const search = query && Object.keys(query).length ? `?${new URLSearchParams(query).toString()}` : ''
  pageNavigation.assign(`/login${search}`)
}

export function reloadPage(): void {
  pageNavigation.reload()
}
