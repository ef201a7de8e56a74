import { computed, onMounted, onUnmounted, ref, watch } from 'vue'
import { useRoute } from 'vue-router'
import { COMPANY_NUDGE_DISMISSED_KEY, SIDEBAR_OPEN_KEY } from '@shell/storageKeys'
import { useBusinessSettingsStore } from './businessSettings'
import { useShortcut } from '@app/shortcuts/shortcuts'

export const NARROW_WINDOW_QUERY = '(max-width: 1024px)'

function readUserOpen(): boolean {
  try {
    return localStorage.getItem(SIDEBAR_OPEN_KEY) !== '0'
  } catch {
    return true
  }
}

/** The sidebar: the user's choice per device, collapsed on narrow windows and on full-page routes. */
export function useSidebar() {
  const route = useRoute()
  const userOpen = ref(readUserOpen())
  const narrow = ref(false)
  let media: MediaQueryList | null = null
  const onChange = (e: MediaQueryListEvent) => (narrow.value = e.matches)

  onMounted(() => {
    if (typeof window.matchMedia !== 'function') return
    media = window.matchMedia(NARROW_WINDOW_QUERY)
    narrow.value = media.matches
    media.addEventListener('change', onChange)
  })
  onUnmounted(() => media?.removeEventListener('change', onChange))

  // On a narrow window or a full-page route the button opens it until the next navigation, without
  // changing the stored choice.
  const openedForNow = ref(false)
  watch(() => route.fullPath, () => (openedForNow.value = false))
  const forcedClosed = computed(() => narrow.value || route.meta.fullPage === true)
  const open = computed(() => (forcedClosed.value ? openedForNow.value : userOpen.value))

  function toggle(): void {
    if (forcedClosed.value) {
      openedForNow.value = !openedForNow.value
      return
    }
    userOpen.value = !userOpen.value
    try {
      localStorage.setItem(SIDEBAR_OPEN_KEY, userOpen.value ? '1' : '0')
    } catch {
      // Not remembered on this device.
    }
  }

  return { open, toggle }
}

export const COMPANY_NUDGE_TEXT = 'Complete your company setup to enable GST invoicing and accurate print headers.'
export const COMPANY_NUDGE_LINK = '/settings/general?tab=company'

/** The company set-up notice, shown while the company has no name until dismissed for this browser session. */
export function useCompanyNudge() {
  const dismissed = ref(sessionStorage.getItem(COMPANY_NUDGE_DISMISSED_KEY) === '1')
  const businessSettings = useBusinessSettingsStore()
  onMounted(() => void businessSettings.loadCompanySettings())
  const visible = computed(() => !dismissed.value && businessSettings.companyLoaded && businessSettings.companyName === '')
  function dismiss(): void {
    dismissed.value = true
    sessionStorage.setItem(COMPANY_NUDGE_DISMISSED_KEY, '1')
  }
  return { visible, dismiss }
}

/** "?" outside text fields opens the help drawer. */
export function useHelpKey(open: () => void): void {
  useShortcut({
    matches: (e) => e.key === '?' && !e.ctrlKey && !e.metaKey && !e.altKey,
    run: () => open(),
  })
}

/** The open business's name from the signed-in user record, or empty text. */
export function businessNameOf(user: Readonly<Record<string, unknown>> | null): string {
  const name = user?.business_name
  return typeof name === 'string' ? name.trim() : ''
}
