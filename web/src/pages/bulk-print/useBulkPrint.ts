import { ref } from 'vue'
import { useRouter } from 'vue-router'
import type { Row } from '@api/resourceClient'
import { defaultBulkPreviewOpener, handOffBulkPrint } from '@pages/common/bulkPrint'
import type { BulkPrintRef } from '@pages/common/bulkPrint'
import type { ListScreen } from '@app/routing/screenTypes'

export const BULK_PRINT_LIMIT = 200

export const BULK_PRINT_SOURCES: ReadonlyArray<{ type: string; label: string; screen: ListScreen }> = [
  {
    type: 'sales_invoice',
    label: 'Sales Invoices',
    screen: { kind: 'list', source: { resource: 'sales/invoices' }, dates: true },
  },
  {
    type: 'purchase_invoice',
    label: 'Purchase Invoices',
    screen: { kind: 'list', source: { resource: 'purchase/invoices' }, dates: true },
  },
]

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : typeof value === 'number' ? String(value) : null
}

export function refOf(type: string, row: Row): BulkPrintRef {
  return {
    type,
    id: row.id as number | string,
    party_id: (row.customer_id ?? row.vendor_id ?? row.party_id ?? null) as number | string | null,
    party_name: text(row.customer_name ?? row.vendor_name ?? row.party_name),
    number: text(row.invoice_number ?? row.bill_number ?? row.number),
  }
}

/** The bulk print page's choice, handed to the preview page. */
export function useBulkPrintChoice() {
  const router = useRouter()
  const selected = ref<Row[]>([])

  function preview(type: string): void {
    const refs = selected.value.slice(0, BULK_PRINT_LIMIT).map((row) => refOf(type, row))
    handOffBulkPrint(
      { refs, truncated: selected.value.length > BULK_PRINT_LIMIT },
      defaultBulkPreviewOpener((path) => void router.push(path)),
    )
  }

  return { selected, preview }
}
