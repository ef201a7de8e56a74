// The records cache: server records mirrored per (tenant, resource, id), with
// the scalar columns the lists filter and sort on and the full record as
// JSON text. Each function runs on a connection borrowed under the store's
// mutex; errors are the engine's (or the JSON reader's) descriptions.
#pragma once

#include "lib/result.h"
#include "store/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>

namespace merova::records_cache {

// Inserts or replaces every row of `rows` (UpsertRow objects, shape already
// checked) in one transaction; on the first failure nothing is stored.
// Returns the number of rows given.
Result<std::int64_t> bulk_upsert(sql::Db& db, std::int64_t tenant, const std::string& resource, const Json& rows);

// The stored record's JSON text (unchecked), or nullopt when there is no
// row. Soft-deleted rows count.
Result<std::optional<std::string>> get(sql::Db& db, std::int64_t tenant, const std::string& resource, std::int64_t id);

// Applies every Deletion of `deletions` in one transaction: hard ones remove
// the row, the others set `deleted_at`. Returns the number given.
Result<std::int64_t> apply_deletions(sql::Db& db, std::int64_t tenant, const std::string& resource,
                                     const Json& deletions);

}  // namespace merova::records_cache
