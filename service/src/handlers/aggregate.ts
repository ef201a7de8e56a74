import type { Db } from '../store/db.js';
import { round2 } from '../totals.js';

/** Sums beside an invoice list, over every row the filters match (not just the page). */
export function invoiceAggregate(db: Db, sql: string, args: unknown[], valueField: string): Record<string, number> {
  const row = db
    .prepare(
      `SELECT COUNT(*) AS count, COALESCE(SUM(amount), 0) AS bill_amount,
              COALESCE(SUM(json_extract(body, '$.tax_amount')), 0) AS tax_amount,
              COALESCE(SUM(json_extract(body, '$.${valueField}')), 0) AS value,
              COALESCE(SUM(json_extract(body, '$.receipt_amount')), 0) AS received
       FROM docs WHERE ${sql}`,
    )
    .get(...args) as Record<string, number>;
  return {
    count: row.count,
    [valueField]: round2(row.value),
    tax_amount: round2(row.tax_amount),
    bill_amount: round2(row.bill_amount),
    receipt_amount: round2(row.received),
    balance_due: round2(row.bill_amount - row.received),
  };
}
