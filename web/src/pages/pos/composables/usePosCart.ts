import { computed, ref, shallowRef } from 'vue'
import { showToast } from '@shell/toasts'
import { addFromPicker, addOne, addScanned, setLinePrice, setLineQty, setLineUnit } from '../posCart'
import { computeTotals, keptAmount } from '../posTotals'
import type { CartLine, DiscountState, PosItem, PosNotice, PosUnit } from '../posTypes'
import { beepAdded, beepRemoved } from './posBeep'

function notify(notice: PosNotice | null): void {
  if (notice) showToast(notice)
}

/** The cart, the bill discount and fare, and the totals recomputed on every change. */
export function usePosCart() {
  // Lines are plain objects changed in place; each change hands out a new array of the same lines,
  // so the list repaints and each line's own props decide whether that line repaints.
  const cart = shallowRef<CartLine[]>([])
  const discount = ref<DiscountState>({ isPercent: false, input: 0 })
  const fare = ref(0)
  const totals = computed(() => computeTotals(cart.value, discount.value, fare.value))
  const changed = (): void => {
    cart.value = [...cart.value]
  }

  function settle(result: { added: true } | { added: false; notice: PosNotice } | null): boolean {
    if (result === null) return false
    if (!result.added) {
      notify(result.notice)
      return false
    }
    changed()
    beepAdded()
    return true
  }

  return {
    cart,
    discount,
    fare,
    totals,
    addOne: (item: PosItem, unit?: PosUnit) => settle(addOne(cart.value, item, unit)),
    addScanned: (item: PosItem) => settle(addScanned(cart.value, item)),
    addFromPicker: (item: PosItem, unit: PosUnit, qty: number, price: number) => settle(addFromPicker(cart.value, item, unit, qty, price)),
    setQty(line: CartLine, input: unknown): void {
      const result = setLineQty(line, input)
      if (!result.ok) notify(result.notice)
      changed()
    },
    setPrice(line: CartLine, input: unknown): void {
      setLinePrice(line, input)
      changed()
    },
    setUnit(line: CartLine, unit: PosUnit): void {
      setLineUnit(cart.value, line, unit)
      changed()
    },
    remove(line: CartLine): void {
      cart.value = cart.value.filter((l) => l !== line)
      beepRemoved()
    },
    setDiscount(next: DiscountState): void {
      discount.value = { isPercent: next.isPercent, input: keptAmount(next.input) }
    },
    setFare(value: unknown): void {
      fare.value = keptAmount(value)
    },
    replace(lines: CartLine[]): void {
      cart.value = lines
    },
    /** Cart, fare and discount emptied. */
    clear(): void {
      cart.value = []
      fare.value = 0
      discount.value = { isPercent: discount.value.isPercent, input: 0 }
    },
  }
}

export type PosCart = ReturnType<typeof usePosCart>
