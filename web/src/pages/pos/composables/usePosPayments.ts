import { computed, ref } from 'vue'
import type { Ref } from 'vue'
import { cashAmount, emptyPayments, fillSlot, otherAmount, summarisePayments } from '../posPayments'
import type { PaymentState } from '../posTypes'

/** The payment dialog's slots; every opening starts them at 0. */
export function usePosPayments(grandTotal: Readonly<Ref<number>>) {
  const state = ref<PaymentState>(emptyPayments())
  const visible = ref(false)
  const summary = computed(() => summarisePayments(grandTotal.value, state.value))

  return {
    state,
    visible,
    summary,
    open(): void {
      state.value = emptyPayments()
      visible.value = true
    },
    setCash(value: unknown): void {
      state.value = { ...state.value, cash: cashAmount(value) }
    },
    setOther(value: unknown): void {
      const other = otherAmount(value, grandTotal.value, state.value)
      state.value = { ...state.value, other, isCheque: other > 0 && state.value.isCheque }
    },
    setCheque(flag: boolean): void {
      state.value = { ...state.value, isCheque: flag }
    },
    setCreditNote(note: { id: number; amount: number } | null): void {
      state.value = { ...state.value, creditNote: note }
    },
    fill(slot: 'cash' | 'other'): void {
      state.value = fillSlot(slot, grandTotal.value, state.value)
    },
    reset(): void {
      state.value = emptyPayments()
    },
  }
}

export type PosPayments = ReturnType<typeof usePosPayments>
