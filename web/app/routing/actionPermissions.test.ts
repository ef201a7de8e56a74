import { describe, expect, it } from 'vitest'
import { actionPermission, mayDo } from './actionPermissions'
import type { RecordAction } from './actionPermissions'

// The demo cashier's permissions: the POS, customers, items and stock, and reading credit notes.
const CASHIER = new Set(['pos.view', 'pos.create', 'pos.edit', 'pos.discount', 'pos.convert', 'parties.view', 'parties.create', 'items.view', 'stock.view', 'credit_notes.view'])
const cashierHas = (p: string) => CASHIER.has(p)

describe('the actions a screen offers', () => {
  it.each<[string, RecordAction, string | null, boolean]>([
    ['sales/credit-notes', 'view', 'credit_notes.view', true],
    ['sales/credit-notes', 'create', 'credit_notes.create', false],
    ['sales/credit-notes', 'edit', 'credit_notes.edit', false],
    ['sales/payment-receipts', 'create', 'payment_receipts.create', false],
    ['sales/pos-invoices', 'edit', 'pos.edit', true],
    ['master/parties', 'create', 'parties.create', true],
    ['master/parties', 'edit', 'parties.edit', false],
    ['master/items', 'delete', 'items.delete', false],
    ['purchase/bill-payments', 'create', 'bill_payments.create', false],
    // Not guarded by a permission of its own: any signed-in user.
    ['accounting/journal-entries', 'create', null, true],
  ])('%s %s needs %s; a cashier may: %s', (resource, action, permission, cashierMay) => {
    expect(actionPermission(resource, action)).toBe(permission)
    expect(mayDo(resource, action, cashierHas)).toBe(cashierMay)
  })

  it('an owner, who passes every check, is offered everything', () => {
    expect(mayDo('sales/credit-notes', 'create', () => true)).toBe(true)
  })
})
