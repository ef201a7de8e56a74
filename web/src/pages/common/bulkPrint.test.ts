import { afterEach, describe, expect, it, vi } from 'vitest'
import { installFakeBridge, removeBridge } from '@shell/testing/fakeBridge'
import { handOffBulkPrint, readBulkPrintJob } from './bulkPrint'
import type { BulkPrintJob } from './bulkPrint'
import { refOf } from '@pages/bulk-print/useBulkPrint'

const job: BulkPrintJob = {
  refs: [refOf('sales_invoice', { id: 7, customer_id: 3, customer_name: 'Balaji Traders', invoice_number: 'INV/1' })],
  truncated: false,
}

afterEach(() => {
  removeBridge()
  localStorage.clear()
})

describe('bulk print hand-off', () => {
  it.each<[string, boolean, 'navigate' | 'openPreview']>([
    ['desktop host: same window', true, 'navigate'],
    ['browser: preview window', false, 'openPreview'],
  ])('%s', (_case, desktop, used) => {
    if (desktop) installFakeBridge()
    const opener = { navigate: vi.fn(), openPreview: vi.fn() }
    handOffBulkPrint(job, opener)
    expect(JSON.parse(localStorage.getItem('merova-bulk-print-job')!)).toEqual({
      refs: [{ type: 'sales_invoice', id: 7, party_id: 3, party_name: 'Balaji Traders', number: 'INV/1' }],
      truncated: false,
    })
    expect(opener[used]).toHaveBeenCalledWith('/print/bulk-preview')
    expect(opener[used === 'navigate' ? 'openPreview' : 'navigate']).not.toHaveBeenCalled()
    expect(readBulkPrintJob()).toEqual(job)
  })

  it.each<[string, string]>([
    ['unreadable JSON', '{'],
    ['wrong shape', JSON.stringify({ refs: [{ id: 1 }] })],
  ])('the preview ignores a stored job with %s', (_case, raw) => {
    localStorage.setItem('merova-bulk-print-job', raw)
    expect(readBulkPrintJob()).toBeNull()
  })
})
