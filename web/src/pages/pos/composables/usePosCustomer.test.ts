import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { effectScope } from 'vue'
import type { EffectScope } from 'vue'
import type { LoopbackServer } from '@shell/testing/loopbackServer'
import { posClient } from '../posClient'
import type { PosCustomer } from '../posTypes'
import { usePosCustomer } from './usePosCustomer'
import { signInAgainst } from '@shell/testing/signedInClient'
import { startHeldAnswers } from '@shell/testing/heldAnswers'
import type { HeldAnswers } from '@shell/testing/heldAnswers'

// Credit notes count as paid, so the list shown must be the chosen customer's even when answers
// arrive out of order. The server holds each answer until the test releases it.

const ASHA: PosCustomer = { id: 5, name: 'Asha Traders', phone: '9845012345' }
const BINA: PosCustomer = { id: 6, name: 'Bina Stores', phone: null }
const NOTES: Record<number, Array<{ id: number; invoice_id: number; amount: number }>> = {
  5: [{ id: 51, invoice_id: 501, amount: 400 }],
  6: [{ id: 61, invoice_id: 601, amount: 25.5 }],
}

let server: LoopbackServer
let scope: EffectScope
let held: HeldAnswers

beforeAll(async () => {
  held = await startHeldAnswers(
    (req) => Number(new URL(req.path, 'http://x').searchParams.get('customer_ids')),
    (id) => ({ data: { data: NOTES[id], total: 1, per_page: 100, current_page: 1, last_page: 1 } }),
  )
  server = held.server
})
afterAll(() => server.close())

beforeEach(() => {
  setActivePinia(createPinia())
  signInAgainst(server, 7)
  server.seen.length = 0
  held.clear()
  scope = effectScope()
})
afterEach(() => scope.stop())



const settle = () => new Promise((resolve) => setTimeout(resolve, 20))

type Step = { choose: PosCustomer } | { answer: number; how: 'ok' | 'fail' } | 'clear'

describe("a customer's credit notes", () => {
  it.each<[string, Step[], number[]]>([
    ['the chosen customer’s notes', [{ choose: ASHA }, { answer: 5, how: 'ok' }], [51]],
    ['a late answer for the customer chosen before is dropped', [{ choose: ASHA }, { choose: BINA }, { answer: 6, how: 'ok' }, { answer: 5, how: 'ok' }], [61]],
    ['a late answer after the customer was cleared is dropped', [{ choose: ASHA }, 'clear', { answer: 5, how: 'ok' }], []],
    ['a failed load for the new customer does not leave the old one’s notes', [{ choose: ASHA }, { answer: 5, how: 'ok' }, { choose: BINA }, { answer: 6, how: 'fail' }], []],
    ['a late failure for the customer chosen before keeps the new one’s notes', [{ choose: ASHA }, { choose: BINA }, { answer: 6, how: 'ok' }, { answer: 5, how: 'fail' }], [61]],
  ])('%s', async (_label, steps, expected) => {
    const customer = scope.run(() => usePosCustomer(posClient, () => false))!
    customer.customers.value = [ASHA, BINA]
    for (const step of steps) {
      if (step === 'clear') customer.clear()
      else if ('choose' in step) customer.choose(step.choose)
      else {
        await held.answer(step.answer, step.how)
        await settle()
      }
    }
    expect(customer.creditNotes.value.map((n) => n.id)).toEqual(expected)
  })
})
