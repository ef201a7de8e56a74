import { onMounted, ref } from 'vue'
import { normalizeError } from '@shell/apiError'
import { formatMoney } from '@shell/format'
import { useReloadOnReconnect } from '@shell/useReloadOnReconnect'
import { dashboardApi } from '@api/moduleClients'

export interface StatCard {
  label: string
  value: string
}

const CARDS: ReadonlyArray<{ key: string; label: string; money?: boolean }> = [
  { key: 'today_sales', label: "Today's Sales", money: true },
  { key: 'today_invoices', label: "Today's Invoices" },
  { key: 'month_sales', label: 'This Month', money: true },
  { key: 'month_invoices', label: 'Invoices This Month' },
  { key: 'low_stock_items', label: 'Low Stock Items' },
]

export function useDashboard() {
  const cards = ref<StatCard[]>([])
  const error = ref('')
  const reconnect = useReloadOnReconnect(() => load())

  async function load(): Promise<void> {
    error.value = ''
    try {
      const stats = await dashboardApi.call<Record<string, unknown>>('GET dashboard/stats')
      cards.value = CARDS.filter((c) => stats && c.key in stats).map((c) => ({
        label: c.label,
        value: c.money ? formatMoney(stats[c.key] as number) : String(stats[c.key] ?? 0),
      }))
      reconnect.loaded()
    } catch (e) {
      error.value = normalizeError(e).message
      reconnect.failed(e)
    }
  }

  onMounted(() => void load())
  return { cards, error, load }
}
