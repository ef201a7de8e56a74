import type { IncomingMessage, ServerResponse } from 'node:http';

const ALLOWED_HEADERS = 'Authorization, Content-Type, X-Tenant-ID, X-CSRF-TOKEN, Idempotency-Key, Accept';
const LOOPBACK_DEV = /^http:\/\/(127\.0\.0\.1|localhost)(:\d+)?$/;

/** The desktop app's scheme origin and loopback pages (the service's own origin, dev servers). */
export function originAllowed(origin: string): boolean {
  return origin === 'merova://localhost' || LOOPBACK_DEV.test(origin);
}

/** Sets the CORS answer headers; true when the request was a preflight and is answered. */
export function handleCors(req: IncomingMessage, res: ServerResponse): boolean {
  const origin = req.headers.origin;
  res.setHeader('Vary', 'Origin');
  if (origin && originAllowed(origin)) {
    res.setHeader('Access-Control-Allow-Origin', origin);
    res.setHeader('Access-Control-Expose-Headers', 'Content-Disposition, Content-Type');
  }
  if (req.method !== 'OPTIONS' || !req.headers['access-control-request-method']) return false;
  if (origin && originAllowed(origin)) {
    res.setHeader('Access-Control-Allow-Methods', 'GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS');
    res.setHeader('Access-Control-Allow-Headers', ALLOWED_HEADERS);
    res.setHeader('Access-Control-Max-Age', '600');
    res.writeHead(204);
  } else {
    res.writeHead(403, { 'Content-Type': 'application/json; charset=utf-8' });
    res.write(JSON.stringify({ message: 'Origin not allowed.' }));
  }
  res.end();
  return true;
}
