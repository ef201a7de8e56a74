import type { BrowserContext, Page } from 'playwright-core'
import type { BridgeProcess } from './bridgeProcess'

// Gives every page of the context the host's bridge object, as the desktop host injects it at document start.
// Calls and replies cross as JSON text, as in the host: a large answer (the POS options) costs what it
// costs there, not the price of Playwright's own value copying.
const INIT_SCRIPT = `(() => {
  const handlers = new Map();
  window.__MEROVA__ = {
    invoke(cmd, args) {
      let text;
      try { text = JSON.stringify(args || {}); } catch (err) { return Promise.reject(String(err && err.message || err)); }
      return window.__merovaHostCall(cmd, text).then((answer) => {
        const reply = JSON.parse(answer);
        if (reply && Object.prototype.hasOwnProperty.call(reply, 'err')) throw reply.err;
        return reply ? reply.ok : null;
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
  await context.exposeBinding('__merovaHostCall', async (_source, cmd: string, args: string) =>
    JSON.stringify(bridge ? await bridge.call(cmd, JSON.parse(args) as Record<string, unknown>) : { err: `Command ${cmd} not available in this test` }),
  )
  await context.addInitScript({ content: INIT_SCRIPT })
}

/** A host event, as the desktop host's menu would send it. */
export async function emitHostEvent(page: Page, event: string, payload: unknown): Promise<void> {
  await page.evaluate(([e, p]) => (window as unknown as { __merovaEmit(e: string, p: unknown): void }).__merovaEmit(e, p), [event, payload] as const)
}
