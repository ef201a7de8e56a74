import { reactive, ref } from 'vue'
import { useRoute, useRouter } from 'vue-router'
import type { OtpChallenge, TenantMatch, LoginOutcome } from '../../../shell/loginOutcome'
import { useSessionStore } from '../../../shell/session'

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

  async function run(extra: Record<string, unknown> = {}): Promise<void> {
    if (busy.value) return
    busy.value = true
    try {
      await afterOutcome(await session.login({ ...form, ...extra }))
    } finally {
      busy.value = false
    }
  }

  const submit = () => run()
  const chooseTenant = () => run({ tenant_id: chosenTenant.value })
  const revokeOthers = () => run({ revoke_others: true })

  async function submitCode(): Promise<void> {
    if (busy.value || !challenge.value) return
    busy.value = true
    try {
      await afterOutcome(await session.verifyOtp(challenge.value.token, code.value.trim()))
    } finally {
      busy.value = false
    }
  }

  function backToCredentials(): void {
    step.value = 'credentials'
    error.value = ''
  }

  return { form, step, error, busy, matches, chosenTenant, challenge, code, sessionsMessage, submit, chooseTenant, revokeOthers, submitCode, backToCredentials }
}
