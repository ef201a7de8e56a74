/*
 * Keeps one sync_meta row per tenant and resource. get turns the row into a JSON object and
 * accepts only an integer or NULL in last_id. set is a single upsert: each absent field binds as
 * NULL, and COALESCE then keeps the stored value. Both functions return the engine's failure as a
 * value.
 */
#include "store/cursors.h"

namespace merova::cursors {
namespace {

template <class T>
sql::Value or_null(const std::optional<T>& v) {
  // An absent optional binds as SQL NULL, which the upsert's COALESCE reads as keep the stored
  // value.
  return v ? sql::Value(*v) : sql::Value();
}

// A NULL text column becomes JSON null rather than an empty string.
Json text_column(const sql::Stmt& stmt, int col) {
  auto t = stmt.text(col);
  return t ? Json(std::move(*t)) : Json(nullptr);
}

// Used only for the error message in get; INTEGER and NULL are handled before it is reached.
const char* type_name(int type) {
  switch (type) {
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Unknown";
  }
}

}  // namespace

Outcome get(sql::Db& db, std::int64_t tenant, const std::string& resource) {
  auto stmt = db.prepare(
      "SELECT last_updated_at, last_id, seeded_fy_floor, last_synced_at "
      "FROM sync_meta WHERE tenant_id = ?1 AND resource = ?2");
  if (!stmt) return fail(stmt.error());
  if (auto st = stmt->bind_all({tenant, resource}); !st) return fail(st.error());
  auto row = stmt->step();
  if (!row) return fail(row.error());
  // A missing row is answered as JSON null, not as a failure.
  if (!*row) return Json(nullptr);

  Json last_id(nullptr);
  // last_id may hold only an integer or NULL; a text value fails with "Invalid column type Text at
  // index: 1, name: last_id".
  const int type = stmt->type(1);
  if (type == SQLITE_INTEGER) {
    last_id = stmt->integer(1);
  } else if (type != SQLITE_NULL) {
    return fail(std::string("Invalid column type ") + type_name(type) + " at index: 1, name: last_id");
  }
  Json meta = Json::object();
  meta["lastUpdatedAt"] = text_column(*stmt, 0);
  meta["lastId"] = std::move(last_id);
  meta["seededFyFloor"] = text_column(*stmt, 2);
  meta["lastSyncedAt"] = text_column(*stmt, 3);
  return meta;
}

Status set(sql::Db& db, std::int64_t tenant, const std::string& resource, const Update& update) {
  auto stmt = db.prepare(
      "INSERT INTO sync_meta (tenant_id, resource, last_updated_at, last_id, seeded_fy_floor, last_synced_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
      "ON CONFLICT(tenant_id, resource) DO UPDATE SET "
      "last_updated_at = COALESCE(excluded.last_updated_at, sync_meta.last_updated_at), "
      "last_id = COALESCE(excluded.last_id, sync_meta.last_id), "
      "seeded_fy_floor = COALESCE(excluded.seeded_fy_floor, sync_meta.seeded_fy_floor), "
      "last_synced_at = COALESCE(excluded.last_synced_at, sync_meta.last_synced_at)");
  if (!stmt) return fail(stmt.error());
  // The order must follow the placeholders ?1 to ?6 in the statement above.
  const std::vector<sql::Value> values{tenant,
                                       resource,
                                       or_null(update.last_updated_at),
                                       or_null(update.last_id),
                                       or_null(update.seeded_fy_floor),
                                       or_null(update.last_synced_at)};
  if (auto st = stmt->bind_all(values); !st) return st;
  // With last_id 5 stored, an update that gives only last_synced_at leaves last_id at 5.
  return stmt->run();
}

}  // namespace merova::cursors
