import { ref } from 'vue'
import { supportApi } from '@api/moduleClients'
import { normalizeError } from '@shell/apiError'
import { toast } from '@shell/toasts'

/** The help drawer's "contact support" form. */
export function useSupportTicket() {
  const subject = ref('')
  const message = ref('')
  const sending = ref(false)

  async function send(): Promise<boolean> {
    if (!subject.value.trim() || !message.value.trim() || sending.value) return false
    sending.value = true
    try {
      await supportApi.call('POST support/tickets', { data: { subject: subject.value.trim(), message: message.value.trim() } })
      toast('success', 'Request Sent', 'Our support team will get back to you.', 4000)
      subject.value = ''
      message.value = ''
      return true
    } catch (e) {
      toast('error', 'Not Sent', normalizeError(e).message, 5000)
      return false
    } finally {
      sending.value = false
    }
  }

  return { subject, message, sending, send }
}
