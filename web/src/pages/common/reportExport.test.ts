import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import { apiClient } from '@shell/apiClient'
import { setToastSink } from '@shell/toasts'
import type { ToastMessage } from '@shell/toasts'
import { installFakeBridge, removeBridge } from '@shell/testing/fakeBridge'
import { sendJson, startLoopbackServer } from '@shell/testing/loopbackServer'
import type { LoopbackServer } from '@shell/testing/loopbackServer'
import { exportReport, fileNameOf } from './reportExport'

const CSV = 'Date,Number\n2026-01-02,INV-1\n'

let server: LoopbackServer
const toasts: ToastMessage[] = []

beforeAll(async () => {
  server = await startLoopbackServer((req, res) => {
    if (req.path.startsWith('/api/reports/gst/gstr9/export')) return sendJson(res, 202, { data: { queued: true } })
    if (req.path.startsWith('/api/reports/sales-register/export')) {
      res.writeHead(200, { 'Content-Type': 'text/csv', 'Content-Disposition': 'attachment; filename="sales-register.csv"' })
      res.end(CSV)
      return
    }
    sendJson(res, 500, { message: 'boom' })
  })
  apiClient.defaults.baseURL = `${server.url}/api/`
  apiClient.defaults.adapter = 'http'
  setToastSink((m) => toasts.push(m))
})

afterAll(async () => {
  setToastSink(null)
  await server.close()
})

afterEach(() => {
  toasts.length = 0
  removeBridge()
})

describe('report export', () => {
  it('a 202 answer says the export is queued', async () => {
    expect(await exportReport('reports/gst/gstr9/export', { date_from: '2026-01-01' })).toEqual({ kind: 'queued' })
    expect(toasts).toEqual([{ severity: 'info', summary: 'Export Queued', detail: 'Your export will be sent to your email shortly.', life: 5000 }])
    expect(server.seen.at(-1)?.path).toBe('/api/reports/gst/gstr9/export?date_from=2026-01-01')
  })

  it('inside the desktop host the file goes to save_download and the saved path is shown', async () => {
    const calls = installFakeBridge({ save_download: () => '/home/me/Downloads/sales-register.csv' })
    expect(await exportReport('reports/sales-register/export', {}, 'fallback.csv')).toEqual({
      kind: 'saved',
      path: '/home/me/Downloads/sales-register.csv',
    })
    expect(calls).toEqual([{ cmd: 'save_download', args: { name: 'sales-register.csv', data: [...Buffer.from(CSV)] } }])
    expect(toasts).toEqual([{ severity: 'success', summary: 'Exported', detail: 'Saved to /home/me/Downloads/sales-register.csv', life: 4000 }])
  })

  it.each<[string, () => void]>([
    ['the server fails', () => installFakeBridge()],
    ['the host cannot save', () => installFakeBridge({ save_download: () => { throw new Error('Disk full') } })],
  ])('shows the failure toast when %s', async (_case, setUp) => {
    setUp()
    const path = _case.startsWith('the server') ? 'reports/missing/export' : 'reports/sales-register/export'
    expect(await exportReport(path)).toEqual({ kind: 'failed' })
    expect(toasts).toEqual([{ severity: 'error', summary: 'Export Failed', detail: 'Could not export. Please try again.', life: 3000 }])
  })

  it('in a browser the file is downloaded under its name', async () => {
    const originalCreate = URL.createObjectURL
    URL.createObjectURL = () => 'blob:test'
    URL.revokeObjectURL = () => {}
    try {
      expect(await exportReport('reports/sales-register/export')).toEqual({ kind: 'downloaded', name: 'sales-register.csv' })
      expect(toasts).toEqual([])
    } finally {
      URL.createObjectURL = originalCreate
    }
  })
})

describe('file names', () => {
  it.each<[string | null, string]>([
    ['attachment; filename="a b.xlsx"', 'a b.xlsx'],
    ["attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf", 'résumé.pdf'],
    ['attachment; filename=plain.csv', 'plain.csv'],
    ['attachment; filename="../../etc/passwd"', 'passwd'],
    ['attachment; filename=".."', 'fallback.csv'],
    ['inline', 'fallback.csv'],
    [null, 'fallback.csv'],
  ])('%s → %s', (header, expected) => {
    expect(fileNameOf(header, 'fallback.csv')).toBe(expected)
  })
})
