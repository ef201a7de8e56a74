/**
 * Service time. Timestamps are UTC text "YYYY-MM-DD HH:MM:SS.ffffff" and strictly increase
 * across the process, so a record written later always sorts after every cursor handed out
 * before it, even within the same second.
 */
let offsetMs = 0;
let lastMicros = 0;

export function setNow(iso: string | null): void {
  offsetMs = iso ? Date.parse(iso) - Date.now() : 0;
  if (Number.isNaN(offsetMs)) throw new Error(`not a time: ${iso}`);
}

export const now = (): Date => new Date(Date.now() + offsetMs);

export function formatStamp(micros: number): string {
  const d = new Date(Math.floor(micros / 1000));
  const frac = String(micros % 1_000_000).padStart(6, '0');
  return `${d.toISOString().slice(0, 10)} ${d.toISOString().slice(11, 19)}.${frac}`;
}

/** Next write timestamp; never repeats and never goes back, even when the clock is moved. */
export function stamp(): string {
  const micros = Math.max(now().getTime() * 1000, lastMicros + 1);
  lastMicros = micros;
  return formatStamp(micros);
}

/**
 * A fixed timestamp for seeded rows (written before anyone reads), never later than the start of
 * the run, so records written afterwards do not look older than today's seeded ones.
 */
export function seedStamp(day: string, hhmmss = '20:00:00'): string {
  const wanted = `${day} ${hhmmss}.000000`;
  const iso = now().toISOString();
  const cap = `${iso.slice(0, 10)} ${iso.slice(11, 19)}.000000`;
  return wanted < cap ? wanted : cap;
}

/** ISO 8601 (UTC, milliseconds) of a stamp, for fields that screens display. */
export const stampToIso = (s: string): string => `${s.slice(0, 10)}T${s.slice(11, 23)}Z`;

export const today = (): string => now().toISOString().slice(0, 10);

export function addDays(day: string, n: number): string {
  const d = new Date(`${day}T00:00:00Z`);
  d.setUTCDate(d.getUTCDate() + n);
  return d.toISOString().slice(0, 10);
}

/** Moves the stamp generator past an already stored timestamp (seeded or from an earlier run). */
export function observeStamp(text: string | null | undefined): void {
  if (!text) return;
  const m = /^(\d{4}-\d{2}-\d{2}) (\d{2}:\d{2}:\d{2})(?:\.(\d{1,6}))?$/.exec(text);
  if (!m) return;
  const micros = Date.parse(`${m[1]}T${m[2]}Z`) * 1000 + Number((m[3] ?? '0').padEnd(6, '0'));
  if (micros > lastMicros) lastMicros = micros;
}
