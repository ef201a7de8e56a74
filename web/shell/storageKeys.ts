// Every Web Storage key the web UI reads or writes; features add theirs here.
export const AUTH_TOKEN_KEY = 'auth_token'
export const REFRESH_TOKEN_KEY = 'refresh_token'
export const AUTH_USER_KEY = 'auth_user'
export const APP_TIMEZONE_KEY = 'app_timezone'
export const WORKSPACE_TABS_LIST_KEY = 'workspace.tabs.list'
/** Local storage: "0" switches the workspace tabs off on this device. */
export const WORKSPACE_TABS_SWITCH_KEY = 'workspace.tabs'
/** Local storage: the user's sidebar choice, "1" or "0". */
export const SIDEBAR_OPEN_KEY = 'sidebar.userOpen'
/** Session storage: the company set-up notice was dismissed. */
export const COMPANY_NUDGE_DISMISSED_KEY = 'company_nudge_dismissed'
/** Local storage: the documents chosen for bulk printing. */
export const BULK_PRINT_JOB_KEY = 'merova-bulk-print-job'
// The POS invoice-later flag of this device: "1" on, "0" off.
export const POS_SYNC_PAUSED_KEY = 'pos_sync_paused'
