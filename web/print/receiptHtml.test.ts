import { describe, expect, it } from 'vitest'
import { buildReceiptHtml } from './receiptHtml'
import type { ReceiptSlip } from './receiptSlip'

const base: ReceiptSlip = {
  companyName: 'Tom & Jerry <Stores>',
  reference: null,
  date: new Date(2026, 0, 5, 14, 7),
  partyName: 'A > B',
  partyPhone: null,
  lines: [{ name: 'Chai ₹10 चाय', qty: 1, unitPrice: 10, lineTotal: 10 }],
  subtotal: 10,
  taxTotal: 0,
  fare: 0,
  discount: 0,
  roundOff: -0.4,
  grandTotal: 9.6,
  payments: [{ name: 'Cash', amount: 10 }],
  changeDue: 0.4,
  lineCount: 1,
  totalQty: 1,
  offline: true,
}

function render(slip: ReceiptSlip): Document {
  return new DOMParser().parseFromString(buildReceiptHtml(slip), 'text/html')
}

function texts(doc: Document): string[] {
  return [...doc.querySelectorAll('.receipt > div')].map((el) =>
    el.children.length === 2 ? `${el.children[0].textContent} | ${el.children[1].textContent}` : (el.textContent ?? ''),
  )
}

describe('buildReceiptHtml', () => {
  it('keeps the receipt content and order, escaping markup and keeping characters the printer cannot', () => {
    const html = buildReceiptHtml(base)
    expect(html).toContain('Tom &amp; Jerry &lt;Stores&gt;')
    expect(html).not.toContain('<Stores>')
    expect(texts(render(base))).toEqual([
      'Tom & Jerry <Stores>',
      'Sales Receipt',
      '',
      'Date  : 5 Jan 2026  2:07 PM',
      'Party : A > B',
      'Chai ₹10 चाय',
      '  1 x Rs 10.00 | Rs 10.00',
      'Sub Total | Rs 10.00',
      'Round Off | -Rs 0.40',
      'TOTAL | Rs 9.60',
      'Cash | Rs 10.00',
      'Change | Rs 0.40',
      '1 item(s), qty 1',
      '',
      'Thank you for shopping!',
    ])
  })

  it('styles the heading, the TOTAL row, the rows and the dividers', () => {
    const doc = render({ ...base, companyName: '' })
    const receipt = doc.querySelector<HTMLElement>('.receipt')!
    expect(receipt.style.fontFamily).toContain('Courier New')
    expect(receipt.style.fontSize).toBe('12px')
    expect(receipt.style.lineHeight).toBe('1.45')
    const heading = receipt.children[0] as HTMLElement
    expect([heading.textContent, heading.style.fontWeight, heading.style.fontSize, heading.style.textAlign]).toEqual([
      'Sales Receipt', 'bold', '16px', 'center',
    ])
    const total = [...receipt.children].find((el) => el.children[0]?.textContent === 'TOTAL') as HTMLElement
    expect([total.style.fontWeight, total.style.fontSize, total.style.justifyContent, total.style.whiteSpace]).toEqual([
      'bold', '14px', 'space-between', 'pre',
    ])
    expect(doc.querySelectorAll('hr')).toHaveLength(3)
    expect((doc.querySelector('hr') as HTMLElement).style.borderTop).toBe('1px dashed rgb(0, 0, 0)')
  })

  it('shows reference and phone only when the slip has them', () => {
    const lines = texts(render({ ...base, reference: 'OFF-3F2A9C', partyPhone: '98765 43210' }))
    expect(lines.slice(3, 7)).toEqual(['Ref   : OFF-3F2A9C', 'Date  : 5 Jan 2026  2:07 PM', 'Party : A > B', 'Phone : 98765 43210'])
  })
})
