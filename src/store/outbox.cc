/*
 * Keeps the outbox of sales in pending_sales, scoped by tenant and keyed by local_id. Payloads are
 * stored as compact JSON text. Only pending or failed rows may be edited or removed, and both
 * operations fail with kNotEditableText when no such row matches. mark_synced and mark_failed set
 * the status and error for any matching row. list returns rows in seq order for a chosen set of
 * statuses, and counts gives the pending and failed totals.
 */
#include "store/outbox.h"

#include "store/json_text.h"

namespace merova::outbox {
namespace {

// Runs one statement with `values`; returns the number of rows changed.
Result<std::int64_t> execute(sql::Db& db, const char* sql_text, const std::vector<sql::Value>& values) {
  auto stmt = db.prepare(sql_text);
  if (!stmt) return fail(stmt.error());
  if (auto st = stmt->bind_all(values); !st) return fail(st.error());
  if (auto st = stmt->run(); !st) return fail(st.error());
  // The row count of the statement just run; update and remove use it to tell a matched row from
  // none.
  return db.changes();
}

// Drops the row count; only success or the error remains.
Status done(const Result<std::int64_t>& r) { return r ? ok_status() : Status(fail(r.error())); }

Json nullable(std::optional<std::string> t) { return t ? Json(std::move(*t)) : Json(nullptr); }

// The column order follows list's SELECT. A damaged payload becomes null instead of failing the
// whole list, and missing text columns become empty strings.
Json entry(const sql::Stmt& row) {
  Json payload(nullptr);
  if (auto text = row.text(2)) {
    if (auto parsed = json_text::parse(*text)) payload = std::move(*parsed);
  }
  Json e = Json::object();
  e["localId"] = row.text(0).value_or("");
  e["idempotencyKey"] = row.text(1).value_or("");
  e["payload"] = std::move(payload);
  e["status"] = row.text(3).value_or("");
  e["error"] = nullable(row.text(4));
  e["serverInvoiceId"] = nullable(row.text(5));
  e["createdAt"] = row.text(6).value_or("");
  return e;
}

Result<std::int64_t> count_status(sql::Db& db, std::int64_t tenant, const char* status) {
  auto stmt = db.prepare("SELECT COUNT(*) FROM pending_sales WHERE tenant_id = ?1 AND status = ?2");
  if (!stmt) return fail(stmt.error());
  if (auto st = stmt->bind_all({tenant, std::string(status)}); !st) return fail(st.error());
  auto row = stmt->step();
  if (!row) return fail(row.error());
  // A count query always yields one row; 0 covers the case of none.
  return *row ? stmt->integer(0) : 0;
}

}  // namespace

Status enqueue(sql::Db& db, std::int64_t tenant, const std::string& local_id, const std::string& idempotency_key,
               const Json& payload) {
  // Serialised before touching the database, so an unserialisable payload writes nothing.
  auto text = json_text::compact(payload);
  if (!text) return fail(text.error());
  // A second enqueue with the same local_id succeeds but keeps the first payload and key.
  return done(execute(db,
                      "INSERT INTO pending_sales (tenant_id, local_id, idempotency_key, payload) "
                      "VALUES (?1, ?2, ?3, ?4) ON CONFLICT(local_id) DO NOTHING",
                      {tenant, local_id, idempotency_key, std::move(*text)}));
}

std::vector<std::string> wanted_statuses(const std::optional<std::vector<std::string>>& given) {
  // No filter means every status. A given list keeps only known statuses, so ["failed", "x"]
  // becomes ["failed"] and ["x"] becomes empty.
  if (!given) return {"pending", "failed", "synced"};
  std::vector<std::string> kept;
  for (const auto& s : *given) {
    if (s == "pending" || s == "failed" || s == "synced") kept.push_back(s);
  }
  return kept;
}

Outcome list(sql::Db& db, std::int64_t tenant, const std::vector<std::string>& statuses) {
  // An empty IN list is not valid SQL, so no statuses answers an empty array at once.
  if (statuses.empty()) return Json::array();
  std::string sql_text =
      "SELECT local_id, idempotency_key, payload, status, error, server_invoice_id, created_at "
      "FROM pending_sales WHERE tenant_id = ? AND status IN (";
  std::vector<sql::Value> values{tenant};
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    // Two statuses give "IN (?,?)", bound after the tenant in the same order as the values.
    sql_text += i == 0 ? "?" : ",?";
    values.emplace_back(statuses[i]);
  }
  sql_text += ") ORDER BY seq ASC";
  auto stmt = db.prepare(sql_text);
  if (!stmt) return fail(stmt.error());
  if (auto st = stmt->bind_all(values); !st) return fail(st.error());
  Json out = Json::array();
  for (;;) {
    auto row = stmt->step();
    if (!row) return fail(row.error());
    if (!*row) return out;
    out.push_back(entry(*stmt));
  }
}

Status mark_synced(sql::Db& db, std::int64_t tenant, const std::string& local_id,
                   const std::optional<std::string>& server_invoice_id) {
  // Applies whatever the row's status is and clears any earlier error; a local_id that matches
  // nothing still succeeds.
  return done(execute(db,
                      "UPDATE pending_sales SET status = 'synced', error = NULL, server_invoice_id = ?3 "
                      "WHERE tenant_id = ?1 AND local_id = ?2",
                      {tenant, local_id, server_invoice_id ? sql::Value(*server_invoice_id) : sql::Value()}));
}

Status mark_failed(sql::Db& db, std::int64_t tenant, const std::string& local_id, const std::string& error) {
  // As with mark_synced, a local_id that matches nothing is not an error.
  return done(execute(db,
                      "UPDATE pending_sales SET status = 'failed', error = ?3 WHERE tenant_id = ?1 AND local_id = ?2",
                      {tenant, local_id, error}));
}

Status update(sql::Db& db, std::int64_t tenant, const std::string& local_id, const Json& payload) {
  auto text = json_text::compact(payload);
  if (!text) return fail(text.error());
  // An edit puts the sale back to pending and clears its error, so it is sent again.
  auto changed = execute(db,
                         "UPDATE pending_sales SET payload = ?3, status = 'pending', error = NULL "
                         "WHERE tenant_id = ?1 AND local_id = ?2 AND status IN ('pending', 'failed')",
                         {tenant, local_id, std::move(*text)});
  if (!changed) return fail(changed.error());
  // Zero changes means no such row or one already synced.
  if (*changed == 0) return fail(kNotEditableText);
  return ok_status();
}

Status remove(sql::Db& db, std::int64_t tenant, const std::string& local_id) {
  // Synced rows are never deleted here, so a sent sale stays recorded.
  auto changed = execute(db,
                         "DELETE FROM pending_sales WHERE tenant_id = ?1 AND local_id = ?2 "
                         "AND status IN ('pending', 'failed')",
                         {tenant, local_id});
  if (!changed) return fail(changed.error());
  if (*changed == 0) return fail(kNotEditableText);
  return ok_status();
}

Outcome counts(sql::Db& db, std::int64_t tenant) {
  // Synced rows are not counted; the answer has only pending and failed.
  auto pending = count_status(db, tenant, "pending");
  if (!pending) return fail(pending.error());
  auto failed = count_status(db, tenant, "failed");
  if (!failed) return fail(failed.error());
  Json c = Json::object();
  c["pending"] = *pending;
  c["failed"] = *failed;
  return c;
}

}  // namespace merova::outbox
