import { ref } from 'vue'
import { callEndpoint, resourceByName } from '@api/moduleClients'
import type { Row } from '@api/resourceClient'
import type { OptionList } from './recordFields'

export interface Choice {
  value: number
  label: string
}

function choices(rows: unknown): Choice[] {
  if (!Array.isArray(rows)) return []
  return (rows as Row[])
    .filter((r) => typeof r.id === 'number')
    .map((r) => ({ value: r.id as number, label: String(r.name ?? r.title ?? `#${String(r.id)}`) }))
}

export type OptionLoaders = Readonly<Record<OptionList, () => Promise<Choice[]>>>

const LOADERS: OptionLoaders = {
  customers: () => callEndpoint<Row>('GET sales/invoices/options').then((o) => choices(o.customers)),
  vendors: () => callEndpoint<Row>('GET purchase/invoices/options').then((o) => choices(o.vendors)),
  warehouses: () => callEndpoint<Row>('GET sales/invoices/options').then((o) => choices(o.warehouses)),
  items: () => resourceByName('master/items').list({ per_page: 200 }).then((p) => choices(p.data)),
  payment_methods: () => resourceByName('master/payment-methods').list({ per_page: 100 }).then((p) => choices(p.data)),
}

/** The choices of the select fields of a generic form; a list that fails to load stays empty. */
export function useFormOptions(wanted: () => readonly OptionList[], loaders: OptionLoaders = LOADERS) {
  const lists = ref<Partial<Record<OptionList, Choice[]>>>({})

  async function loadOne(name: OptionList): Promise<void> {
    let list: Choice[]
    try {
      list = await loaders[name]()
    } catch {
      list = []
    }
    // Read the lists only after the await: the others may have arrived meanwhile.
    lists.value = { ...lists.value, [name]: list }
  }

  async function load(): Promise<void> {
    await Promise.all([...new Set(wanted())].map(loadOne))
  }

  return { lists, load }
}
