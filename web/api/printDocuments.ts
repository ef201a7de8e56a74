// Server print renderings of POS and sales invoices.
import { isRecord } from '@shell/isRecord'
import { posApi, purchaseApi, salesApi } from './moduleClients'

function field(answer: unknown, key: string): string {
  const value = isRecord(answer) ? answer[key] : undefined
  if (typeof value !== 'string') throw new Error(`The server sent no ${key}.`)
  return value
}

const slugParam = (slug?: string) => (slug ? { slug } : {})

/** The POS invoice's ESC/POS receipt for a roll of `width` columns, standard Base64. */
export async function posInvoiceEscpos(id: string | number, width: number): Promise<string> {
  return field(await posApi.call('GET sales/pos-invoices/{id}/escpos', { ids: [id], params: { width } }), 'escpos')
}

export async function posInvoiceHtml(id: string | number, size: string, slug?: string): Promise<string> {
  return field(await posApi.call('GET sales/pos-invoices/{id}/print', { ids: [id], params: { size, ...slugParam(slug) } }), 'html')
}

export async function salesInvoiceHtml(id: string | number, size: string, slug?: string): Promise<string> {
  return field(await salesApi.call('GET sales/invoices/{id}/print', { ids: [id], params: { size, ...slugParam(slug) } }), 'html')
}

export async function salesInvoicePdf(id: string | number, slug?: string): Promise<Blob> {
  const data = await salesApi.call<unknown>('GET sales/invoices/{id}/print-pdf', { ids: [id], params: slugParam(slug), responseType: 'blob' })
  if (!(data instanceof Blob)) throw new Error('The server sent no PDF file.')
  return data
}

export async function purchaseBillHtml(id: string | number, size: string): Promise<string> {
  return field(await purchaseApi.call('GET purchase/invoices/{id}/print', { ids: [id], params: { size } }), 'html')
}
