import { startApp } from './startup'
import { isDesktopHost } from '@shell/bridge'
import './style.css'

void startApp()

// The desktop host serves the bundle itself; the service worker is for the browser deployment.
if (!isDesktopHost() && 'serviceWorker' in navigator) {
  void import('virtual:pwa-register').then(({ registerSW }) => registerSW({ immediate: true }))
}
