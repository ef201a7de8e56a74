/** Turns the list parameters screens and the sync engine send into SQL over the docs table. */
export interface ListSql {
  where: string[];
  args: unknown[];
  order: string;
  sync: boolean;
}

export function param(query: URLSearchParams, ...names: string[]): string | null {
  for (const n of names) {
    for (const v of [...query.getAll(n), ...query.getAll(`${n}[]`)]) {
      if (v.trim() !== '') return v.trim();
    }
  }
  return null;
}

export function idList(query: URLSearchParams, ...names: string[]): number[] {
  for (const n of names) {
    const raw = [...query.getAll(n), ...query.getAll(`${n}[]`)].flatMap((v) => v.split(','));
    const ids = raw.map((v) => v.trim()).filter((v) => v !== '').map(Number).filter(Number.isFinite);
    if (ids.length > 0) return ids;
  }
  return [];
}

const SORTS: Record<string, string> = {
  id: 'id',
  updated_at: 'updated_at',
  created_at: 'id',
  date: 'doc_date',
  doc_date: 'doc_date',
  invoice_date: 'doc_date',
  bill_date: 'doc_date',
  amount: 'amount',
  bill_amount: 'amount',
  name: "json_extract(body, '$.name')",
};

const FLAGS = ['is_customer', 'is_vendor', 'is_active', 'is_pos'];

const truthy = (v: string): boolean => v === '1' || v.toLowerCase() === 'true';

export function buildListSql(query: URLSearchParams, defaultOrder: string): ListSql {
  const where: string[] = [];
  const args: unknown[] = [];
  const since = param(query, 'updated_since');
  const sync = since !== null;
  if (since !== null) {
    const sinceId = Number(param(query, 'updated_since_id') ?? 0) || 0;
    where.push('(updated_at > ? OR (updated_at = ? AND id > ?))');
    args.push(since, since, sinceId);
  }
  if (!truthy(param(query, 'show_deleted') ?? '0')) where.push('deleted_at IS NULL');
  const from = param(query, 'date_from', 'from_date', 'start_date');
  if (from) {
    where.push('(doc_date IS NULL OR doc_date >= ?)');
    args.push(from.slice(0, 10));
  }
  const to = param(query, 'date_to', 'to_date', 'end_date');
  if (to) {
    where.push('(doc_date IS NULL OR doc_date <= ?)');
    args.push(to.slice(0, 10));
  }
  const parties = idList(query, 'party_id', 'customer_ids', 'vendor_ids', 'party_ids', 'supplier_ids', 'customer_id', 'vendor_id');
  if (parties.length > 0) {
    where.push(`party_id IN (${parties.map(() => '?').join(',')})`);
    args.push(...parties);
  }
  const warehouses = idList(query, 'warehouse_id', 'warehouse_ids');
  if (warehouses.length > 0) {
    where.push(`warehouse_id IN (${warehouses.map(() => '?').join(',')})`);
    args.push(...warehouses);
  }
  const search = param(query, 'search', 'q');
  if (search) {
    where.push("search LIKE ? ESCAPE '\\'");
    args.push(`%${search.toLowerCase().replace(/[\\%_]/g, (c) => `\\${c}`)}%`);
  }
  for (const flag of FLAGS) {
    const v = param(query, flag);
    if (v !== null) {
      where.push(`COALESCE(json_extract(body, '$.${flag}'), 0) = ?`);
      args.push(truthy(v) ? 1 : 0);
    }
  }
  const status = param(query, 'status');
  if (status !== null) {
    where.push("json_extract(body, '$.status') = ?");
    args.push(status);
  }
  let order = defaultOrder;
  if (sync) {
    order = 'updated_at ASC, id ASC';
  } else {
    const sortBy = SORTS[param(query, 'sort_by') ?? ''];
    const dir = (param(query, 'sort_order') ?? '').toLowerCase() === 'asc' ? 'ASC' : 'DESC';
    if (sortBy) order = `${sortBy} ${dir}, id ${dir}`;
  }
  return { where, args, order, sync };
}
