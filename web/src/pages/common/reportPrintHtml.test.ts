import { describe, expect, it } from 'vitest'
import type { Column } from '@app/routing/screenTypes'
import { reportPrintHtml } from './reportPrintHtml'

const COLUMNS: Column[] = [
  { header: 'Date', fields: ['date'], kind: 'date' },
  { header: 'Party', fields: ['party'] },
  { header: 'Bill Amount', fields: ['bill_amount'], kind: 'money' },
]

function cells(html: string, tag: 'th' | 'td'): string[] {
  return [...html.matchAll(new RegExp(`<${tag}(?: [^>]*)?>(.*?)</${tag}>`, 'g'))].map((m) => m[1])
}

describe('report print page', () => {
  it('heads the columns and shows values as the screen does, amounts on the right', () => {
    const html = reportPrintHtml({
      title: 'Sales Register',
      business: 'Shree Ganesh Traders',
      columns: COLUMNS,
      rows: [{ date: '2026-03-02', party: 'Patil & Sons <Pune>', bill_amount: 123456.5 }],
      dateFrom: '2026-03-01',
      dateTo: '2026-03-31',
    })
    expect(cells(html, 'th')).toEqual(['Date', 'Party', 'Bill Amount'])
    expect(cells(html, 'td')).toEqual(['02/03/2026', 'Patil &amp; Sons &lt;Pune&gt;', 'Rs 1,23,456.50'])
    expect(html).toContain('<th class="num">Bill Amount</th>')
    expect(html).toContain('<td class="num">Rs 1,23,456.50</td>')
    expect(html).toContain('From 01/03/2026 to 31/03/2026')
    expect(html).toContain('<p class="business">Shree Ganesh Traders</p>')
  })

  it.each<[string, Parameters<typeof reportPrintHtml>[0], string[]]>([
    ['no rows', { title: 'T', business: '', columns: COLUMNS, rows: [] }, ['<td colspan="3">No records found.</td>']],
    ['only a start date', { title: 'T', business: '', columns: COLUMNS, rows: [], dateFrom: '2026-04-01' }, ['From 01/04/2026']],
    [
      'more rows than printed',
      { title: 'T', business: '', columns: COLUMNS, rows: [{ date: '2026-03-02' }], truncatedFrom: 4448 },
      ['First 1 of 4448 rows'],
    ],
  ])('%s', (_label, sheet, expected) => {
    const html = reportPrintHtml(sheet)
    for (const text of expected) expect(html).toContain(text)
  })
})
