import { ref, watch } from 'vue'
import { normalizeError } from './apiError'
import { useConnectionStore } from './connection'

/**
 * A failure that says nothing about the request itself, only that the server could not be
 * reached: no response, the offline refusal (status 0) or a gateway status.
 */
export function failedForConnection(error: unknown): boolean {
  const status = normalizeError(error).status
  return status === undefined || status === 0 || status === 502 || status === 503 || status === 504
}

/**
 * For a screen that loads data: remembers whether its last load failed for a connection reason and
 * runs `reload` once the connection status is "up" again, as the blocking overlay promises.
 */
export function useReloadOnReconnect(reload: () => unknown) {
  const connection = useConnectionStore()
  const waiting = ref(false)

  function loaded(): void {
    waiting.value = false
  }

  function failed(error: unknown): void {
    waiting.value = failedForConnection(error)
  }

  // Stops with the component's effect scope.
  watch(
    () => connection.status,
    (now, before) => {
      if (now !== 'up' || before === 'up' || !waiting.value) return
      waiting.value = false
      void reload()
    },
  )

  return { waiting, loaded, failed }
}
