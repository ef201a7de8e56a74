// Every Web Storage key the shell reads or writes.
export const AUTH_TOKEN_KEY = 'auth_token'
export const REFRESH_TOKEN_KEY = 'refresh_token'
export const AUTH_USER_KEY = 'auth_user'
export const APP_TIMEZONE_KEY = 'app_timezone'
export const WORKSPACE_TABS_LIST_KEY = 'workspace.tabs.list'
