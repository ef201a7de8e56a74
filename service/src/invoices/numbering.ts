import type { Db } from '../store/db.js';
import { nextId } from '../store/db.js';
import { fyLabel } from './compose.js';

/** Next document number in its financial-year series, e.g. "INV/25-26/000042". */
export function nextNumber(db: Db, tenantId: number, prefix: string, day: string): string {
  const series = `${prefix}/${fyLabel(day)}`;
  return `${series}/${String(nextId(db, tenantId, `number:${series}`)).padStart(6, '0')}`;
}
