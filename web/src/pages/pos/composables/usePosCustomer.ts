import { computed, onScopeDispose, ref } from 'vue'
import { isRecord } from '@shell/isRecord'
import { showToast } from '@shell/toasts'
import { errorText } from '@offline/outbox/outboxTexts'
import type { PosClient } from '../posClient'
import { customerEntries, isDigits, matchCustomers, walkinFrom } from '../posCustomerRules'
import type { CustomerEntry, WalkinHistory } from '../posCustomerRules'
import { toCreditNotes, toCustomer } from '../posOptions'
import type { CreditNote, CustomerState, PosCustomer } from '../posTypes'

const LOOKUP_DELAY_MS = 300
const BLUR_DELAY_MS = 150

/** The customer: a chosen party, a walk-in, or nobody; suggestions and credit notes. */
export function usePosCustomer(client: Pick<PosClient, 'searchCustomers' | 'phoneInfo' | 'creditNotes' | 'createCustomer'>, canCreate: () => boolean) {
  const customers = ref<PosCustomer[]>([])
  const state = ref<CustomerState>({ customerId: null, walkinName: '', walkinPhone: '' })
  const text = ref('')
  const highlight = ref(-1)
  const history = ref<WalkinHistory | null>(null)
  const creditNotes = ref<CreditNote[]>([])
  /** The text a new customer is being created from (the party form is open), else null. */
  const creating = ref<string | null>(null)
  let lookupTimer: ReturnType<typeof setTimeout> | null = null
  let blurTimer: ReturnType<typeof setTimeout> | null = null
  onScopeDispose(() => {
    if (lookupTimer) clearTimeout(lookupTimer)
    if (blurTimer) clearTimeout(blurTimer)
  })

  const chosen = computed(() => (state.value.customerId === null ? null : (customers.value.find((c) => c.id === state.value.customerId) ?? null)))
  const entries = computed<CustomerEntry[]>(() => customerEntries(customers.value, text.value, history.value, canCreate()))
  const noMatch = computed(() => text.value.trim().length >= 3 && matchCustomers(customers.value, text.value).length === 0)

  function addCustomers(more: PosCustomer[]): void {
    const known = new Set(customers.value.map((c) => c.id))
    const fresh = more.filter((c) => !known.has(c.id))
    if (fresh.length) customers.value = [...customers.value, ...fresh]
  }

  async function lookup(phone: string): Promise<void> {
    const [found, info] = await Promise.allSettled([client.searchCustomers(phone), client.phoneInfo(phone)])
    if (text.value.trim() !== phone) return
    if (found.status === 'fulfilled') addCustomers(found.value.data.filter(isRecord).map(toCustomer))
    if (info.status === 'fulfilled' && isRecord(info.value)) {
      const names = Array.isArray(info.value.walkin_names) ? info.value.walkin_names.filter((n): n is string => typeof n === 'string') : []
      history.value = { phone, count: Number(info.value.walkin_count) || 0, names }
    }
  }

  function type(value: string): void {
    text.value = value
    highlight.value = -1
    if (lookupTimer) clearTimeout(lookupTimer)
    const t = value.trim()
    if (isDigits(t) && t.length >= 5) lookupTimer = setTimeout(() => void lookup(t), LOOKUP_DELAY_MS)
  }

  async function loadCreditNotes(id: number): Promise<void> {
    try {
      const page = await client.creditNotes(id)
      if (state.value.customerId === id) creditNotes.value = toCreditNotes(page.data)
    } catch {
      // A late failure for a customer chosen before must not wipe the current one's notes.
      if (state.value.customerId === id) creditNotes.value = []
    }
  }

  function choose(customer: PosCustomer): void {
    addCustomers([customer])
    state.value = { customerId: customer.id, walkinName: '', walkinPhone: '' }
    text.value = ''
    creditNotes.value = []
    void loadCreditNotes(customer.id)
  }

  function walkin(name: string, phone: string): void {
    state.value = { customerId: null, walkinName: name, walkinPhone: phone.replace(/\D/g, '') }
    text.value = ''
    creditNotes.value = []
  }

  function take(entry: CustomerEntry | undefined): void {
    if (!entry) {
      if (text.value.trim() !== '') {
        const w = walkinFrom(text.value)
        walkin(w.name, w.phone)
      }
      return
    }
    if (entry.kind === 'create') creating.value = entry.text
    else if (entry.kind === 'customer') choose(entry.customer)
    else if (entry.kind === 'walkin-name') walkin(entry.name, text.value.trim())
    else {
      const w = walkinFrom(entry.text)
      walkin(w.name, w.phone)
    }
  }

  /** Saves the new party and selects it; the form stays open on failure. */
  async function create(name: string, phone: string): Promise<void> {
    try {
      const saved = await client.createCustomer(name.trim(), phone.replace(/\D/g, ''))
      creating.value = null
      choose(toCustomer(saved))
    } catch (error) {
      showToast({ severity: 'error', summary: 'Error', detail: errorText(error, 'Could not create the customer'), life: 5000 })
    }
  }

  return {
    customers,
    creating,
    create,
    state,
    text,
    highlight,
    history,
    entries,
    noMatch,
    chosen,
    creditNotes,
    addCustomers,
    type,
    choose,
    walkin,
    take,
    /** Enter: the highlighted entry, else the first suggestion, else a walk-in. */
    enter(): void {
      const list = entries.value
      take(highlight.value >= 0 ? list[highlight.value] : list[0])
    },
    move(step: 1 | -1): void {
      const n = entries.value.length
      if (n === 0) return
      highlight.value = (highlight.value + step + n) % n
    },
    blur(): void {
      if (blurTimer) clearTimeout(blurTimer)
      blurTimer = setTimeout(() => {
        if (text.value.trim() !== '') take(undefined)
      }, BLUR_DELAY_MS)
    },
    setWalkin(name: string, phone: string): void {
      state.value = { customerId: null, walkinName: name, walkinPhone: phone.replace(/\D/g, '') }
    },
    clear(): void {
      state.value = { customerId: null, walkinName: '', walkinPhone: '' }
      text.value = ''
      history.value = null
      creditNotes.value = []
    },
  }
}

export type PosCustomerBox = ReturnType<typeof usePosCustomer>
