import { computed, onMounted, ref } from 'vue'
import { useRoute, useRouter } from 'vue-router'
import { normalizeError } from '@shell/apiError'
import { readLoginAnswer } from '@shell/loginOutcome'
import { useSessionStore } from '@shell/session'
import { authApi } from '@api/moduleClients'

function queryText(value: unknown): string {
  return typeof value === 'string' ? value : ''
}

/** Forgotten password: ask for a link, or set a new password with the link's token. */
export function usePasswordReset() {
  const route = useRoute()
  const token = computed(() => queryText(route.query.token))
  const email = ref(queryText(route.query.email))
  const password = ref('')
  const confirmation = ref('')
  const busy = ref(false)
  const error = ref('')
  const done = ref('')

  async function submit(): Promise<void> {
    error.value = ''
    if (token.value && password.value !== confirmation.value) {
      error.value = 'The passwords do not match.'
      return
    }
    busy.value = true
    try {
      if (token.value) {
        await authApi.call('POST marketing/users/password/reset', {
          data: { token: token.value, email: email.value, password: password.value, password_confirmation: confirmation.value },
        })
        done.value = 'Your password has been changed. You can sign in now.'
      } else {
        await authApi.call('POST marketing/users/password/forgot', { data: { email: email.value } })
        done.value = 'If the address is registered, a reset link is on its way.'
      }
    } catch (e) {
      error.value = normalizeError(e).message
    } finally {
      busy.value = false
    }
  }

  return { token, email, password, confirmation, busy, error, done, submit }
}

/** An invitation: check its token, then set a password and sign in. */
export function useInviteAccept() {
  const route = useRoute()
  const router = useRouter()
  const session = useSessionStore()
  const token = queryText(route.query.token)
  const invitee = ref<{ name: string; email: string } | null>(null)
  const password = ref('')
  const confirmation = ref('')
  const busy = ref(false)
  const error = ref('')

  onMounted(async () => {
    if (!token) {
      error.value = 'This invitation link is incomplete.'
      return
    }
    try {
      const answer = await authApi.call<Record<string, unknown>>('POST auth/invite/verify-token', { data: { token } })
      const user = (answer?.user ?? answer ?? {}) as Record<string, unknown>
      invitee.value = { name: String(user.name ?? ''), email: String(user.email ?? '') }
    } catch (e) {
      error.value = normalizeError(e).message
    }
  })

  async function submit(): Promise<void> {
    error.value = ''
    if (password.value !== confirmation.value) {
      error.value = 'The passwords do not match.'
      return
    }
    busy.value = true
    try {
      const answer = await authApi.call('POST auth/invite/set-password', {
        data: { token, password: password.value, password_confirmation: confirmation.value },
      })
      const login = readLoginAnswer(answer)
      if (login.kind === 'session') {
        session.setSession(login.session)
        await session.loadPermissions()
        await router.replace({ name: 'home' })
      } else {
        await router.replace({ name: 'login' })
      }
    } catch (e) {
      error.value = normalizeError(e).message
    } finally {
      busy.value = false
    }
  }

  return { invitee, password, confirmation, busy, error, submit }
}
