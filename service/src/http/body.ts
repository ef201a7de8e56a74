import type { IncomingMessage } from 'node:http';
import { HttpError } from './errors.js';
import type { JsonObject } from './context.js';

const LIMIT = 5 * 1024 * 1024;

/** Reads a JSON object body; an empty body is {}; anything else that is not JSON is refused. */
export async function readJsonBody(req: IncomingMessage): Promise<JsonObject> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req as AsyncIterable<Buffer>) {
    size += chunk.length;
    if (size > LIMIT) throw new HttpError(413, 'Request body is too large.');
    chunks.push(chunk);
  }
  const raw = Buffer.concat(chunks);
  const text = raw.toString('utf8').trim();
  if (text === '') return {};
  const type = String(req.headers['content-type'] ?? '');
  if (type.startsWith('multipart/form-data')) return multipartFields(raw, type);
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new HttpError(400, 'Request body is not valid JSON.');
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) {
    throw new HttpError(400, 'Request body must be a JSON object.');
  }
  return parsed as JsonObject;
}

/**
 * Text fields of a multipart body as strings; a file part becomes { filename, size, type }.
 * The demo keeps no file contents.
 */
export function multipartFields(raw: Buffer, contentType: string): JsonObject {
  const boundary = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType);
  const mark = boundary ? (boundary[1] ?? boundary[2]).trim() : '';
  if (!mark) throw new HttpError(400, 'Multipart body has no boundary.');
  const out: JsonObject = {};
  const body = raw.toString('latin1');
  for (const part of body.split(`--${mark}`)) {
    const split = part.indexOf('\r\n\r\n');
    if (split < 0) continue;
    const head = part.slice(0, split);
    const name = /name="([^"]*)"/i.exec(head)?.[1];
    if (!name) continue;
    const value = part.slice(split + 4).replace(/\r\n$/, '');
    const filename = /filename="([^"]*)"/i.exec(head)?.[1];
    const partType = /content-type:\s*([^\r\n]+)/i.exec(head)?.[1] ?? null;
    out[name] = filename === undefined ? Buffer.from(value, 'latin1').toString('utf8') : { filename, size: value.length, type: partType };
  }
  return out;
}
