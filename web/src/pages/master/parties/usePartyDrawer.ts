import { ref } from 'vue'
import { defineStore } from 'pinia'
import type { Row } from '@api/resourceClient'
import type { PartyStart } from './partyForm'

/**
 * The one party drawer beside every page: F6 and the documents' party boxes open it (a typed name that
 * matches no party starts a new one with that name) and wait for the party it saved, or null.
 */
export const usePartyDrawer = defineStore('partyDrawer', () => {
  const visible = ref(false)
  const partyId = ref<number | null>(null)
  const start = ref<PartyStart>({})
  let settle: ((party: Row | null) => void) | null = null

  function finish(party: Row | null): void {
    visible.value = false
    const done = settle
    settle = null
    done?.(party)
  }

  function open(next: PartyStart = {}, id: number | null = null): Promise<Row | null> {
    // A drawer already open for someone else is given up, not left waiting.
    if (settle) finish(null)
    start.value = next
    partyId.value = id
    visible.value = true
    return new Promise((resolve) => (settle = resolve))
  }

  return { visible, partyId, start, open, saved: (party: Row) => finish(party), close: () => finish(null) }
})
