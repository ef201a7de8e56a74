import { computed, ref } from 'vue'
import { printInvoice } from '@print/usePosPrint'
import { useSessionStore } from '@shell/session'
import { toast } from '@shell/toasts'
import type { Row } from '@api/resourceClient'
import type { ListScreen } from '@app/routing/screenTypes'

/** "Print" of a list's selected document (a sales invoice opens its print preview). */
export function useDocumentPrint(kind: () => ListScreen['printDocument']) {
  const session = useSessionStore()
  const printing = ref(false)
  const available = computed(() => kind() === 'sales-invoice' && session.hasPermission('sales_invoices.print'))

  async function print(row: Row): Promise<void> {
    const id = row.id
    if (!available.value || (typeof id !== 'number' && typeof id !== 'string')) return
    printing.value = true
    try {
      await printInvoice(id, 'A4')
    } catch {
      toast('error', 'Error', 'Failed to generate print preview', 5000)
    } finally {
      printing.value = false
    }
  }

  return { available, printing, print }
}
