// Record queries: a filtered, sorted, paged list of one resource's cached
// records. The SQL is built from fixed fragments; every caller value is a
// bound parameter and the sort column and direction come from fixed lists.
#pragma once

#include "lib/result.h"
#include "store/sqlite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace merova::query {

inline constexpr std::int64_t kDefaultPageSize = 50;
inline constexpr std::int64_t kMaxPageSize = 1000;

// The statements for one QuerySpec: the shared filter clause with its
// parameters, and the page query whose last two parameters are `limit` and
// `offset`.
struct Plan {
  std::string clause;  // " WHERE tenant_id = ? AND resource = ? ..."
  std::vector<sql::Value> params;
  std::string count_sql;
  std::string page_sql;
  std::int64_t limit = kDefaultPageSize;
  std::int64_t offset = 0;
};

// Builds the plan for `spec` (a QuerySpec object, shape already checked).
Plan plan(std::int64_t tenant, const std::string& resource, const Json& spec);

// Runs the plan: {"data": [records...], "total": n}. Rows whose record is
// not readable JSON are left out of `data` but counted in `total`.
Outcome run(sql::Db& db, const Plan& plan);

}  // namespace merova::query
