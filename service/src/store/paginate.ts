/** The paginator every list answers under `data`. */
export interface Page<T> {
  data: T[];
  total: number;
  per_page: number;
  current_page: number;
  last_page: number;
  from: number;
  to: number;
}

export const MAX_PER_PAGE = 1000;

export function pageParams(query: URLSearchParams, defaultPerPage = 15): { page: number; perPage: number } {
  const page = Math.floor(Number(query.get('page')));
  const perPage = Math.floor(Number(query.get('per_page')));
  return {
    page: Number.isFinite(page) && page >= 1 ? page : 1,
    perPage: Number.isFinite(perPage) && perPage >= 1 ? Math.min(perPage, MAX_PER_PAGE) : defaultPerPage,
  };
}

export function makePage<T>(rows: T[], total: number, page: number, perPage: number): Page<T> {
  const from = rows.length > 0 ? (page - 1) * perPage + 1 : 0;
  return {
    data: rows,
    total,
    per_page: perPage,
    current_page: page,
    last_page: Math.max(1, Math.ceil(total / perPage)),
    from,
    to: from > 0 ? from + rows.length - 1 : 0,
  };
}

/** Pages an in-memory list (option lists, derived reports). */
export function pageOf<T>(all: T[], query: URLSearchParams, defaultPerPage = 15): Page<T> {
  const { page, perPage } = pageParams(query, defaultPerPage);
  return makePage(all.slice((page - 1) * perPage, page * perPage), all.length, page, perPage);
}
