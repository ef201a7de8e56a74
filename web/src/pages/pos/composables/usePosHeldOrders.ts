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

  /** False when the device refused to store the list (full or unavailable); the shown list then stays as stored. */
  function write(next: HeldOrder[]): boolean {
    try {
      localStorage.setItem(POS_DRAFTS_KEY, JSON.stringify(next))
    } catch (error) {
      console.warn('Could not store the held orders:', error)
      orders.value = read()
      return false
    }
    orders.value = next
    return true
  }

  return {
    orders,
    visible,
    // Each change starts from what is stored now, so another open POS page's orders are kept.
    add: (order: HeldOrder): boolean => write([...read(), order]),
    remove: (id: string): boolean => write(read().filter((o) => o.id !== id)),
    show(): void {
      orders.value = read()
      visible.value = true
    },
  }
}
