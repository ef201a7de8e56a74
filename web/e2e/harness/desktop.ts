import type { BrowserContext, Page } from 'playwright-core'
import type { BridgeProcess } from './bridgeProcess'
import { replyText } from './lineReplies'

// Gives every page of the context the host's bridge object, as the desktop host injects it at document start.
// Calls cross as JSON text both ways, as in the host.
const INIT_SCRIPT = `(() => {
  const handlers = new Map();
  window.__MEROVA__ = {
    invoke(cmd, args) {
      let text;
      try { text = JSON.stringify(args === undefined ? {} : args); } catch (err) { return Promise.reject(String(err && err.message || err)); }
      return window.__merovaHostCall(String(cmd), text).then((line) => {
        const reply = JSON.parse(line);
        if (typeof reply.err === 'string') throw reply.err;
        return reply.ok === undefined ? null : reply.ok;
      });
    },
    listen(event, handler) {
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event).add(handler);
      return () => handlers.get(event).delete(handler);
    },
  };
  Object.defineProperty(window, '__merovaEmit', {
    value: (event, payload) => { for (const h of handlers.get(event) || []) h(payload); },
  });
})();`

/** Routes the page's bridge calls to `bridge` (a merova-bridge process), or answers every command with an error when null. */
export async function installDesktopBridge(context: BrowserContext, bridge: BridgeProcess | null): Promise<void> {
  await context.exposeBinding('__merovaHostCall', async (_source, cmd: string, argsJson: string) =>
    bridge ? bridge.callText(cmd, argsJson) : replyText({ err: `Command ${cmd} not available in this test` }),
  )
  await context.addInitScript({ content: INIT_SCRIPT })
}

/** A host event, as the desktop host's menu would send it. */
export async function emitHostEvent(page: Page, event: string, payload: unknown): Promise<void> {
  await page.evaluate(([e, p]) => (window as unknown as { __merovaEmit(e: string, p: unknown): void }).__merovaEmit(e, p), [event, payload] as const)
}
