import { existsSync } from 'node:fs'
import { dirname, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const here = dirname(fileURLToPath(import.meta.url))

export const webDir = resolve(here, '../..')
export const repoRoot = resolve(webDir, '..')
// Overridable so one can point the tests at another checkout or build folder.
export const serviceDir = process.env.MEROVA_SERVICE_DIR ?? resolve(repoRoot, 'service')
export const bridgePath = process.env.MEROVA_BRIDGE ?? resolve(repoRoot, 'build/merova-bridge')
export const tmpRoot = resolve(webDir, 'e2e/.tmp')
export const keyringWrapper = resolve(here, 'with-keyring.sh')
export const CHROMIUM_PATH = '/usr/bin/chromium'

export function serviceAvailable(): boolean {
  return existsSync(resolve(serviceDir, 'package.json'))
}

export function bridgeAvailable(): boolean {
  return existsSync(bridgePath)
}

export const SKIP_NO_SERVICE = `demo service not found (${serviceDir}/package.json is missing); merge it from main to run these tests`
export const SKIP_NO_BRIDGE = `${bridgePath} is missing; build the C++ side (cmake --build build --target merova-bridge) to run desktop-mode tests`
