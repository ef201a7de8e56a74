import { beforeEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import PrimeVue from 'primevue/config'
import RowsTable from './RowsTable.vue'

const columns = [{ header: 'Amount', fields: ['amount'], kind: 'money' as const }]

function table(loading: boolean, rows: Array<Record<string, unknown>> = [], totals: Record<string, unknown> | null = null) {
  return mount(RowsTable, {
    props: { rows, columns, total: rows.length, page: 1, perPage: 15, loading, totals, totalsLabel: 'Page total' },
    global: { plugins: [PrimeVue] },
  })
}

// jsdom has no media queries; the paginator asks for one.
beforeEach(() => {
  vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }))
})

describe('a list table', () => {
  it.each<[string, boolean, string]>([
    ['says it is loading while its rows are on the way', true, 'Loading…'],
    ['says there is nothing only once the answer is in', false, 'No records found.'],
  ])('%s', (_name, loading, text) => {
    expect(table(loading).get('[data-testid="rows-empty"]').text()).toBe(text)
  })

  it('shows its totals row under the amounts in rupees', () => {
    const wrapper = table(false, [{ id: 1, amount: 150000 }], { amount: 150000 })
    expect(wrapper.get('[data-testid="total-Amount"]').text()).toBe('Rs 1,50,000.00')
  })
})
