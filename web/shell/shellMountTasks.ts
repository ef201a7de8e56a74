// Work other modules attach to the shell's mount (remembered printer, keyboard shortcuts);
// each returns its clean-up, run on unmount.
type MountTask = () => (() => void) | void

const tasks: MountTask[] = []

export function registerShellMountTask(task: MountTask): void {
  tasks.push(task)
}

export function runShellMountTasks(): Array<() => void> {
  const cleanups: Array<() => void> = []
  for (const task of tasks) {
    try {
      const cleanup = task()
      if (cleanup) cleanups.push(cleanup)
    } catch (e) {
      console.error('Shell mount task failed', e)
    }
  }
  return cleanups
}
