import { spawn, spawnSync } from 'node:child_process'
import type { ChildProcess } from 'node:child_process'
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { tmpRoot } from './paths'

const CUPSD = '/usr/sbin/cupsd'

export const SKIP_NO_CUPS = `${CUPSD} or lpadmin is missing; install cups to run the printing tests`

export function cupsAvailable(): boolean {
  return existsSync(CUPSD) && spawnSync('lpadmin', ['-h'], { stdio: 'ignore' }).error === undefined
}

// Passes the raw job through and appends it to the job log, because the file device keeps only the last job.
const PASSTHRU = (log: string) => `#!/bin/sh
if [ -n "$6" ]; then cat -- "$6"; else cat; fi | tee -a '${log}'
`

const ppd = (filter: string) => `*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "MEROVART.PPD"
*Manufacturer: "Merova"
*Product: "(Receipt test)"
*ModelName: "Merova receipt test"
*ShortNickName: "Merova receipt test"
*NickName: "Merova receipt test"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-raw 0 ${filter}"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Roll
*PageSize Roll/Roll: ""
*CloseUI: *PageSize
*DefaultImageableArea: Roll
*ImageableArea Roll/Roll: "0 0 226 800"
*DefaultPaperDimension: Roll
*PaperDimension Roll/Roll: "226 800"
`

export interface PrivateCups {
  /** CUPS_SERVER for processes that should print here. */
  server: string
  addQueue(name: string, options?: { isDefault?: boolean }): void
  removeQueue(name: string): void
  /** What the queue's device file holds: the last job sent to it. */
  deviceBytes(name: string): Buffer
  /** Every job's bytes, in order, across all queues. */
  jobLog(): Buffer
  stop(): Promise<void>
}

/** A private CUPS scheduler on a socket, as scripts/services.sh starts it for the C++ tests. */
export async function startPrivateCups(): Promise<PrivateCups> {
  mkdirSync(tmpRoot, { recursive: true })
  const b = mkdtempSync(join(tmpRoot, 'cups-'))
  for (const d of ['etc', 'spool', 'tmp', 'cache', 'state', 'log', 'out']) mkdirSync(join(b, d))
  for (const d of [b, ...['etc', 'spool', 'tmp', 'cache', 'state', 'log', 'out'].map((d) => join(b, d))]) chmodSync(d, 0o755)
  // The scheduler refuses filters in a world-writable folder, so the job log (written as the filter's user) has its own.
  mkdirSync(join(b, 'jobs'))
  chmodSync(join(b, 'jobs'), 0o777)
  const log = join(b, 'jobs', 'jobs.log')
  writeFileSync(log, '')
  chmodSync(log, 0o666)
  const filter = join(b, 'out', 'passthru')
  writeFileSync(filter, PASSTHRU(log))
  chmodSync(filter, 0o755)
  const ppdFile = join(b, 'out', 'receipt.ppd')
  writeFileSync(ppdFile, ppd(filter))
  writeFileSync(
    join(b, 'etc', 'cups-files.conf'),
    [
      `ServerRoot ${b}/etc`, `RequestRoot ${b}/spool`, `TempDir ${b}/tmp`, `CacheDir ${b}/cache`, `StateDir ${b}/state`,
      `AccessLog ${b}/log/access_log`, `ErrorLog ${b}/log/error_log`, `PageLog ${b}/log/page_log`, `Printcap ${b}/etc/printcap`,
      'FileDevice Yes', 'SystemGroup root', '',
    ].join('\n'),
  )
  writeFileSync(
    join(b, 'etc', 'cupsd.conf'),
    [
      `Listen ${b}/cups.sock`, 'Browsing No', 'DefaultAuthType None', 'WebInterface No', 'LogLevel warn',
      '<Location />', '  Order allow,deny', '  Allow all', '</Location>',
      '<Policy default>', '  <Limit All>', '    Order allow,deny', '    Allow all', '  </Limit>', '</Policy>', '',
    ].join('\n'),
  )
  const server = join(b, 'cups.sock')
  const env: NodeJS.ProcessEnv = { ...process.env, CUPS_SERVER: server }
  delete env.PRINTER
  delete env.LPDEST
  const daemon: ChildProcess = spawn(CUPSD, ['-f', '-c', join(b, 'etc', 'cupsd.conf'), '-s', join(b, 'etc', 'cups-files.conf')], {
    env,
    stdio: 'ignore',
  })
  const exited = new Promise<void>((resolve) => daemon.once('exit', () => resolve()))
  const run = (cmd: string, args: string[]) => {
    const r = spawnSync(cmd, args, { env, encoding: 'utf8' })
    if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')}: ${r.stderr || r.stdout}`)
    return r.stdout
  }
  for (let i = 0; ; i++) {
    const r = spawnSync('lpstat', ['-r'], { env, encoding: 'utf8' })
    if (r.stdout.includes('is running')) break
    if (i > 100) throw new Error(`private cupsd did not start (see ${b}/log/error_log)`)
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
  return {
    server,
    addQueue(name, options = {}) {
      run('lpadmin', ['-p', name, '-E', '-v', `file://${join(b, 'out', name)}`, '-P', ppdFile])
      if (options.isDefault) run('lpadmin', ['-d', name])
    },
    removeQueue(name) {
      run('lpadmin', ['-x', name])
    },
    deviceBytes(name) {
      const file = join(b, 'out', name)
      return existsSync(file) ? readFileSync(file) : Buffer.alloc(0)
    },
    jobLog() {
      return readFileSync(log)
    },
    async stop() {
      daemon.kill('SIGTERM')
      await exited
      rmSync(b, { recursive: true, force: true })
    },
  }
}
