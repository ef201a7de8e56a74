/*
 * Mirrors server records into the `records` table and reads them back. bulk_upsert prepares
 * kUpsertSql once, and for each row upsert_one binds the eleven columns, runs the statement and
 * resets it; apply_deletions prepares one DELETE or UPDATE per entry through delete_one. Both run
 * inside a sql::Transaction, so any early return destroys it uncommitted and rolls back every row
 * written before the failure. get reads the stored JSON text as it is, whether the row is
 * soft-deleted or not.
 */
#include "store/records_cache.h"

#include "store/json_text.h"

namespace merova::records_cache {
namespace {

// The conflict target is the table's primary key, so a repeated (tenant, resource, id) rewrites
// every other column in place; the placeholder order is the order in which upsert_one builds its
// values.
constexpr const char* kUpsertSql =
    "INSERT INTO records (tenant_id, resource, id, updated_at, doc_date, party_id, warehouse_id, status, amount, "
    "deleted_at, record) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(tenant_id, resource, id) DO UPDATE SET updated_at = excluded.updated_at, "
    "doc_date = excluded.doc_date, party_id = excluded.party_id, warehouse_id = excluded.warehouse_id, "
    "status = excluded.status, amount = excluded.amount, deleted_at = excluded.deleted_at, "
    "record = excluded.record";

// An optional member: absent and null both give SQL NULL.
const Json* member(const Json& obj, const char* name) {
  auto it = obj.find(name);
  return (it == obj.end() || it->is_null()) ? nullptr : &*it;
}

sql::Value text_or_null(const Json& obj, const char* name) {
  const Json* v = member(obj, name);
  return v ? sql::Value(v->get<std::string>()) : sql::Value();
}

sql::Value integer_or_null(const Json& obj, const char* name) {
  const Json* v = member(obj, name);
  return v ? sql::Value(v->get<std::int64_t>()) : sql::Value();
}

sql::Value real_or_null(const Json& obj, const char* name) {
  const Json* v = member(obj, name);
  return v ? sql::Value(v->get<double>()) : sql::Value();
}

Status upsert_one(sql::Stmt& stmt, std::int64_t tenant, const std::string& resource, const Json& row) {
  // The record is compacted before anything is bound, so a record that cannot be serialised fails
  // the row without touching the statement.
  auto record = json_text::compact(row.at("record"));
  if (!record) return fail(record.error());
  std::vector<sql::Value> values{
      tenant,
      resource,
      row.at("id").get<std::int64_t>(),
      row.at("updatedAt").get<std::string>(),
      text_or_null(row, "docDate"),
      integer_or_null(row, "partyId"),
      integer_or_null(row, "warehouseId"),
      text_or_null(row, "status"),
      real_or_null(row, "amount"),
      text_or_null(row, "deletedAt"),
  };
  // Moved in last: a list initialiser would copy a record that may be large.
  values.emplace_back(std::move(*record));
  if (auto st = stmt.bind_all(values); !st) return st;
  if (auto st = stmt.run(); !st) return st;
  // Resetting rewinds the shared statement and clears its bindings, so the next row can bind again
  // from position 1.
  return stmt.reset();
}

Status delete_one(sql::Db& db, std::int64_t tenant, const std::string& resource, const Json& deletion) {
  const std::int64_t id = deletion.at("id").get<std::int64_t>();
  const Json* hard = member(deletion, "hard");
  // Only an explicit `hard: true` removes the row; a `hard` that is absent, null or false
  // soft-deletes it.
  const bool remove = hard != nullptr && hard->get<bool>();
  auto stmt = remove ? db.prepare("DELETE FROM records WHERE tenant_id = ? AND resource = ? AND id = ?")
                     : db.prepare("UPDATE records SET deleted_at = ? WHERE tenant_id = ? AND resource = ? AND id = ?");
  if (!stmt) return fail(stmt.error());
  std::vector<sql::Value> values;
  if (!remove) {
    const Json* at = member(deletion, "deletedAt");
    // Without `deletedAt` the column still becomes non-NULL, so the list queries' `deleted_at IS
    // NULL` filter stops matching the row.
    values.emplace_back(at ? at->get<std::string>() : std::string("deleted"));
  }
  // The UPDATE's first placeholder is `deleted_at`, so the key values follow it; for the DELETE
  // they are the only values.
  values.insert(values.end(), {tenant, resource, id});
  if (auto st = stmt->bind_all(values); !st) return st;
  return stmt->run();
}

}  // namespace

Result<std::int64_t> bulk_upsert(sql::Db& db, std::int64_t tenant, const std::string& resource, const Json& rows) {
  auto tx = sql::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  {
    auto stmt = db.prepare(kUpsertSql);
    if (!stmt) return fail(stmt.error());
    for (const auto& row : rows) {
      if (auto st = upsert_one(*stmt, tenant, resource, row); !st) return fail(st.error());
    }
  }
  if (auto st = tx->commit(); !st) return fail(st.error());
  // This counts the rows given, not the rows changed: for example, three rows with the same id
  // return 3 and leave one row.
  return static_cast<std::int64_t>(rows.size());
}

Result<std::optional<std::string>> get(sql::Db& db, std::int64_t tenant, const std::string& resource, std::int64_t id) {
  auto stmt = db.prepare("SELECT record FROM records WHERE tenant_id = ? AND resource = ? AND id = ?");
  if (!stmt) return fail(stmt.error());
  if (auto st = stmt->bind_all({tenant, resource, id}); !st) return fail(st.error());
  auto row = stmt->step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(stmt->text(0).value_or(""));
}

Result<std::int64_t> apply_deletions(sql::Db& db, std::int64_t tenant, const std::string& resource,
                                     const Json& deletions) {
  auto tx = sql::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  for (const auto& deletion : deletions) {
    if (auto st = delete_one(db, tenant, resource, deletion); !st) return fail(st.error());
  }
  if (auto st = tx->commit(); !st) return fail(st.error());
  return static_cast<std::int64_t>(deletions.size());
}

}  // namespace merova::records_cache
