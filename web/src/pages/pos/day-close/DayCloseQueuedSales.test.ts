import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import PrimeVue from 'primevue/config'
import DayCloseQueuedSales from './DayCloseQueuedSales.vue'
import type { OutboxEntry } from '@offline/outbox/outboxTypes'

const sale: OutboxEntry = {
  localId: 'aaaaaaaa-0000-4000-8000-000000000001',
  idempotencyKey: 'key-1',
  payload: { invoice: {}, slip: { reference: 'OFF-AAAAAA', grandTotal: 10 } },
  status: 'pending',
  error: null,
  serverInvoiceId: null,
  createdAt: '2026-12-16 10:00:00',
}

// The first mount of a data table takes seconds on a busy machine.
describe('queued sales on Day Close', { timeout: 20_000 }, () => {
  it.each([
    [false, ['Retry', 'Edit']],
    [true, ['Retry', 'Edit', 'Delete']],
  ])('with pos.delete %s the row offers %o', (canDelete, labels) => {
    const wrapper = mount(DayCloseQueuedSales, {
      props: { sales: [sale], busy: null, canEdit: true, canDelete, deleting: null },
      global: { plugins: [PrimeVue] },
    })
    expect(wrapper.findAll('tbody button').map((b) => b.text())).toEqual(labels)
  })
})
