import { reactive, ref } from 'vue'
import { useRoute, useRouter } from 'vue-router'
import type { OtpChallenge, TenantMatch, LoginOutcome } from '@shell/loginOutcome'
import { useSessionStore } from '@shell/session'

export type LoginStep = 'credentials' | 'choose-tenant' | 'otp' | 'too-many-sessions'

/** The sign-in page's state machine over the session store's `login`. */
export function useLoginForm() {
  const session = useSessionStore()
  const router = useRouter()
  const route = useRoute()

  const form = reactive({ email: '', password: '' })
  const step = ref<LoginStep>('credentials')
  const error = ref('')
  const busy = ref(false)
  const matches = ref<TenantMatch[]>([])
  const chosenTenant = ref<TenantMatch['id'] | null>(null)
  const selectToken = ref<string | null>(null)
  const challenge = ref<OtpChallenge | null>(null)
  const code = ref('')
  const sessionsMessage = ref('')

  async function afterOutcome(outcome: LoginOutcome): Promise<void> {
    error.value = ''
    switch (outcome.kind) {
      case 'signed-in': {
        await session.loadPermissions()
        const redirect = typeof route.query.redirect === 'string' && route.query.redirect.startsWith('/') ? route.query.redirect : '/'
        await router.replace(redirect)
        return
      }
      case 'choose-tenant':
        matches.value = outcome.matches
        selectToken.value = outcome.selectToken
        chosenTenant.value = outcome.matches[0]?.id ?? null
        step.value = 'choose-tenant'
        return
      case 'otp':
        challenge.value = outcome.challenge
        code.value = ''
        step.value = 'otp'
        return
      case 'too-many-sessions':
        sessionsMessage.value = outcome.message
        step.value = 'too-many-sessions'
        return
      case 'error':
        error.value = outcome.message
    }
  }

  async function attempt(call: () => Promise<LoginOutcome>): Promise<void> {
    if (busy.value) return
    busy.value = true
    try {
      await afterOutcome(await call())
    } finally {
      busy.value = false
    }
  }

  const submit = () => attempt(() => session.login({ ...form }))
  const revokeOthers = () => attempt(() => session.login({ ...form, revoke_others: true }))

  function chooseTenant(): Promise<void> {
    const tenant = chosenTenant.value
    if (tenant === null) return Promise.resolve()
    return attempt(() => session.selectTenant(tenant, selectToken.value, { ...form }))
  }

  function submitCode(): Promise<void> {
    const pending = challenge.value
    if (!pending) return Promise.resolve()
    return attempt(() => session.verifyOtp(pending.token, code.value.trim()))
  }

  function backToCredentials(): void {
    step.value = 'credentials'
    error.value = ''
  }

  return { form, step, error, busy, matches, chosenTenant, challenge, code, sessionsMessage, submit, chooseTenant, revokeOthers, submitCode, backToCredentials }
}
