import { WORKSPACE_TABS_LIST_KEY } from '../shell/storageKeys'

// The open workspace tabs belong to one tenant's session; they are dropped on sign-out or a tenant switch.
type ClearListener = () => void
const listeners = new Set<ClearListener>()

export function onWorkspaceTabsCleared(listener: ClearListener): () => void {
  listeners.add(listener)
  return () => listeners.delete(listener)
}

export function clearWorkspaceTabs(): void {
  sessionStorage.removeItem(WORKSPACE_TABS_LIST_KEY)
  for (const listener of listeners) listener()
}
