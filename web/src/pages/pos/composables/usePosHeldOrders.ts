import { ref } from 'vue'
import { POS_DRAFTS_KEY } from '@shell/storageKeys'
import { parseHeldOrders } from '../posHeldOrders'
import type { HeldOrder } from '../posHeldOrders'

function read(): HeldOrder[] {
  try {
    return parseHeldOrders(localStorage.getItem(POS_DRAFTS_KEY))
  } catch {
    return []
  }
}

/** Held orders of this device; they never reach the outbox or the server. */
export function usePosHeldOrders() {
  const orders = ref<HeldOrder[]>(read())
  const visible = ref(false)

  function write(next: HeldOrder[]): void {
    orders.value = next
    try {
      localStorage.setItem(POS_DRAFTS_KEY, JSON.stringify(next))
    } catch (error) {
      console.warn('Could not store the held orders:', error)
    }
  }

  return {
    orders,
    visible,
    add: (order: HeldOrder) => write([...read(), order]),
    remove: (id: string) => write(read().filter((o) => o.id !== id)),
    show(): void {
      orders.value = read()
      visible.value = true
    },
  }
}
