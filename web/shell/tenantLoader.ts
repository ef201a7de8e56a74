import { ref } from 'vue'
import type { Ref } from 'vue'
import { registerSessionResetHook } from './extensionPoints'
import { shareInFlight } from './inFlight'
import { storedTenantText } from './tenant'
import { storedAccessToken } from './tokens'

export interface TenantLoader<T> {
  data: Ref<T | null>
  loading: Ref<boolean>
  load(): Promise<void>
  refresh(): Promise<void>
  reset(): void
}

/** Lifetimes of the shared option lists, in milliseconds. */
export const LOADER_TTL = {
  partyOptions: 300_000,
  itemOptions: 300_000,
  warehouses: 600_000,
  paymentMethods: 600_000,
} as const

let loaderCount = 0

/** Option list shared by many screens: cached per tenant, one fetch at a time, reset on sign-out. */
export function createTenantLoader<T>(fetcher: () => Promise<T>, ttlMs?: number): TenantLoader<T> {
  const data = ref<T | null>(null) as Ref<T | null>
  const loading = ref(false)
  let loadedTenant: string | null = null
  let loadedAt = 0
  let generation = 0
  const id = ++loaderCount

  function fresh(): boolean {
    if (data.value === null || loadedTenant === null) return false
    if (loadedTenant !== storedTenantText()) return false
    return ttlMs === undefined || Date.now() - loadedAt < ttlMs
  }

  // Shared per tenant and generation, so a load after a reset never joins the dropped fetch.
  function fetchOnce(): Promise<void> {
    return shareInFlight(`tenant-loader ${id} ${generation}`, fetchNow)
  }

  function fetchNow(): Promise<void> {
    const mine = generation
    const tenant = storedTenantText()
    loading.value = true
    return fetcher()
      .then((result) => {
        if (mine !== generation) return
        data.value = result
        loadedTenant = tenant
        loadedAt = Date.now()
      })
      .finally(() => {
        if (mine !== generation) return
        loading.value = false
      })
  }

  async function load(): Promise<void> {
    if (!storedAccessToken() || fresh()) return
    await fetchOnce()
  }

  async function refresh(): Promise<void> {
    if (!storedAccessToken()) return
    loadedTenant = null
    await fetchOnce()
  }

  function reset(): void {
    generation += 1
    data.value = null
    loadedTenant = null
    loadedAt = 0
    loading.value = false
  }

  registerSessionResetHook(reset)
  return { data, loading, load, refresh, reset }
}
