import { useSessionStore } from '@shell/session'
import { mayDo } from '@app/routing/actionPermissions'
import type { RecordAction } from '@app/routing/actionPermissions'
import type { Source } from '@app/routing/screenTypes'

/** What the signed-in user may do with the records of a screen's source. */
export function usePermittedActions(source: () => Source) {
  const session = useSessionStore()
  return (action: RecordAction): boolean => {
    const s = source()
    return 'resource' in s ? mayDo(s.resource, action, (p) => session.hasPermission(p)) : action === 'view'
  }
}
