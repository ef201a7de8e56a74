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
/** Local storage: "1" or "0", receipts go straight to the remembered printer. */
export const POS_PRINT_SILENT_KEY = 'pos_print_silent'
/** Local storage: JSON of the remembered receipt printer. */
export const POS_PRINTER_DEVICE_KEY = 'pos_printer_device'
/** Local storage: receipt roll width in millimetres, "80" or "58". */
export const POS_PAPER_WIDTH_KEY = 'pos_paper_width'
/** Local storage: baud rate of a serial receipt printer (no screen writes it). */
export const POS_PRINTER_BAUD_KEY = 'pos_printer_baud'
/** Local storage: the user's keyboard shortcut overrides (JSON, action id to key combination). */
export const SHORTCUT_OVERRIDES_KEY = 'shortcuts.overrides'
/** Local storage: the POS invoice-later flag of this device, "1" on, "0" off. */
export const POS_SYNC_PAUSED_KEY = 'pos_sync_paused'
/** Local storage: the POS held orders of this device (JSON list). */
export const POS_DRAFTS_KEY = 'pos_drafts'
/** Local storage: the POS sale in progress kept through a forced reload (JSON), removed once restored. */
export const POS_KEPT_SALE_KEY = 'pos_kept_sale'
/** Local storage: local ids of queued sales whose upload was ever started on this device (JSON list). */
export const POS_OUTBOX_SENT_KEY = 'pos_outbox_sent'
/** IndexedDB (browser only): the POS catalogue kept between openings, one database per tenant. */
export const POS_CATALOGUE_DB_PREFIX = 'merova-pos-catalogue-'
