// Sync cursors: one row of opaque values per (tenant, resource), stored and
// returned without interpretation. Setting merges: a value given replaces
// the stored one, an absent one keeps it.
#pragma once

#include "lib/result.h"
#include "store/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>

namespace merova::cursors {

struct Update {
  std::optional<std::string> last_updated_at;
  std::optional<std::int64_t> last_id;
  std::optional<std::string> seeded_fy_floor;
  std::optional<std::string> last_synced_at;
};

// {"lastUpdatedAt", "lastId", "seededFyFloor", "lastSyncedAt"} in this
// order, or null when the row does not exist.
Outcome get(sql::Db& db, std::int64_t tenant, const std::string& resource);

// Creates or merges the row in one statement.
Status set(sql::Db& db, std::int64_t tenant, const std::string& resource, const Update& update);

}  // namespace merova::cursors
