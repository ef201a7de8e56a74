// Processes and their memory, from /proc: the bench's figures for programs it cannot ask itself.
import { readFileSync, readdirSync } from 'node:fs'

/** Peak and current resident memory of a process, in MiB (the kernel's VmHWM and VmRSS). */
export function residentMiB(pid: number): { peak: number; now: number } {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8')
  const kib = (name: string) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(status)?.[1] ?? Number.NaN)
  return { peak: kib('VmHWM') / 1024, now: kib('VmRSS') / 1024 }
}

/** The first process named `comm` (as the kernel cuts names, 15 characters) at or below `root`, breadth first. */
export function findBelow(root: number, comm: string): number | null {
  const children = new Map<number, number[]>()
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8')
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1])
      children.set(ppid, [...(children.get(ppid) ?? []), Number(entry)])
    } catch {
      // gone
    }
  }
  const queue = [root]
  while (queue.length > 0) {
    const pid = queue.shift()!
    try {
      if (readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === comm.slice(0, 15)) return pid
    } catch {
      // gone
    }
    queue.push(...(children.get(pid) ?? []))
  }
  return null
}
