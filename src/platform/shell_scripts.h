// Scripts the shells inject into pages. On GTK two worlds take part: the
// page's own world, which gets `window.__MEROVA__` and the dialog
// replacements, and the isolated "merova" world, which alone can reach the
// host. The two talk through DOM events whose `detail` is JSON text. WebView2
// has no isolated world: its relay (kWebView2Relay) runs in the page's world
// beside the others, and the host checks each message's origin instead.
#pragma once

namespace merova::shell_scripts {

inline constexpr const char* kWorld = "merova";

// Isolated world: relays page calls to the host and host events to the
// page. Does nothing outside top-level pages of the app's origin.
inline constexpr const char* kRelay = R"JS((() => {
  if (location.protocol !== 'merova:' || location.host !== 'localhost' || window.top !== window) return;
  const host = window.webkit.messageHandlers.merova;
  const deliver = (type, text) => window.dispatchEvent(new CustomEvent(type, { detail: text }));
  window.addEventListener('merova:call', (e) => {
    if (typeof e.detail !== 'string') return;
    let id;
    try { id = JSON.parse(e.detail).id; } catch { return; }
    if (typeof id !== 'number') return;
    host.postMessage(e.detail).then(
      (answer) => deliver('merova:reply', answer),
      (err) => deliver('merova:reply', JSON.stringify({ id, ok: false, error: String(err && err.message || err) })));
  });
  window.__merovaEmit = (text) => deliver('merova:event', text);
  window.__merovaPost = (message) => host.postMessage(JSON.stringify(message));
})();)JS";

// WebView2: relays page calls to the host and the host's replies and events
// ({type: "merova:reply" | "merova:event", text}) to the page.
inline constexpr const char* kWebView2Relay = R"JS((() => {
  if (location.protocol !== 'merova:' || location.host !== 'localhost' || window.top !== window) return;
  const host = window.chrome && window.chrome.webview;
  if (!host) return;
  const deliver = (type, text) => window.dispatchEvent(new CustomEvent(type, { detail: text }));
  window.addEventListener('merova:call', (e) => {
    if (typeof e.detail === 'string') host.postMessage(e.detail);
  });
  host.addEventListener('message', (e) => {
    const m = e.data;
    if (m && (m.type === 'merova:reply' || m.type === 'merova:event') && typeof m.text === 'string') deliver(m.type, m.text);
  });
  Object.defineProperty(window, '__merovaPost', { value: (message) => {
    host.postMessage(JSON.stringify(message));
    return Promise.resolve();
  } });
})();)JS";

// Page world: the bridge object.
inline constexpr const char* kBridge = R"JS((() => {
  if (location.protocol !== 'merova:' || location.host !== 'localhost' || window.top !== window) return;
  let next = 0;
  const pending = new Map();
  const listeners = new Map();
  window.addEventListener('merova:reply', (e) => {
    let m;
    try { m = JSON.parse(e.detail); } catch { return; }
    const p = pending.get(m.id);
    if (!p) return;
    pending.delete(m.id);
    if (m.ok) p.resolve(m.value === undefined ? null : m.value); else p.reject(String(m.error));
  });
  window.addEventListener('merova:event', (e) => {
    let m;
    try { m = JSON.parse(e.detail); } catch { return; }
    for (const handler of [...(listeners.get(m.event) || [])]) {
      try { handler(m.payload); } catch (err) { console.error(err); }
    }
  });
  const send = (message) => new Promise((resolve, reject) => {
    const id = ++next;
    let text;
    try { text = JSON.stringify({ ...message, id }); } catch (err) { reject(String(err && err.message || err)); return; }
    pending.set(id, { resolve, reject });
    window.dispatchEvent(new CustomEvent('merova:call', { detail: text }));
  });
  Object.defineProperty(window, '__MEROVA__', { value: Object.freeze({
    invoke: (cmd, args) => send({ kind: 'invoke', cmd: String(cmd), args: args === undefined ? {} : args }),
    listen: (event, handler) => {
      const key = String(event);
      if (!listeners.has(key)) listeners.set(key, new Set());
      const entry = (payload) => handler(payload);
      listeners.get(key).add(entry);
      return () => { listeners.get(key)?.delete(entry); };
    },
  }) });
})();)JS";

// Isolated world: hands qualifying link clicks to the host. Registered on
// the window in the bubbling phase so the page's own handlers come first.
inline constexpr const char* kLinkOpener = R"JS((() => {
  if (typeof window.__merovaPost !== 'function') return;
  const post = window.__merovaPost;
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const anchor = e.composedPath().find((n) => n && n.localName === 'a' && typeof n.hasAttribute === 'function' && n.hasAttribute('href'));
    if (!anchor) return;
    if (anchor.target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    let url;
    try { url = new URL(anchor.href, document.baseURI); } catch { return; }
    if (!schemes.includes(url.protocol)) return;
    e.preventDefault();
    post({ kind: 'open', url: url.href }).catch(() => {});
  });
})();)JS";

// Page world: native alert (returns at once) and confirm (a promise). Uses
// its own negative call ids, which the bridge object never answers.
inline constexpr const char* kDialogs = R"JS((() => {
  if (location.protocol !== 'merova:' || location.host !== 'localhost' || window.top !== window) return;
  let next = 0;
  const pending = new Map();
  window.addEventListener('merova:reply', (e) => {
    let m;
    try { m = JSON.parse(e.detail); } catch { return; }
    const done = pending.get(m.id);
    if (!done) return;
    pending.delete(m.id);
    done(m.ok && m.value === true);
  });
  const send = (kind, message) => new Promise((resolve) => {
    const id = --next;
    pending.set(id, resolve);
    const text = message === undefined ? '' : String(message);
    window.dispatchEvent(new CustomEvent('merova:call', { detail: JSON.stringify({ kind, text, id }) }));
  });
  window.alert = function alert(message) { send('alert', message); };
  window.confirm = function confirm(message) { return send('confirm', message); };
})();)JS";

}  // namespace merova::shell_scripts
