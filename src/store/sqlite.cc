/*
 * Wraps the SQLite C API behind result types: each call's return code becomes either ok or a
 * failure carrying errmsg's text. Handles are placed in their owning objects before the return
 * code is checked, so a half-made connection or statement is closed or finalized on every path.
 * Transaction pairs BEGIN with COMMIT, or with a ROLLBACK in its destructor.
 */
#include "store/sqlite.h"

#include <utility>
#include "lib/paths.h"

namespace merova::sql {
namespace {

std::string errmsg(sqlite3* db) {
  // sqlite3_open_v2 leaves no handle only when it cannot allocate one, hence the fixed text.
  const char* m = db != nullptr ? sqlite3_errmsg(db) : nullptr;
  return m != nullptr ? m : "out of memory";
}

}  // namespace

Result<Db> Db::open(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(utf8_of(path).c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) return fail(errmsg(raw));
  sqlite3_busy_timeout(raw, 5000);
  return db;
}

Status Db::exec(const char* script) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_.get(), script, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return ok_status();
  // The engine allocates the message and it must be released with sqlite3_free, so it is copied
  // into the string first.
  std::string error = message != nullptr ? message : errmsg(db_.get());
  sqlite3_free(message);
  return fail(error);
}

Result<Stmt> Db::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  Stmt stmt(db_.get(), raw);
  if (rc != SQLITE_OK) return fail(errmsg(db_.get()));
  // The engine returns OK with no statement when the text holds only whitespace or comments.
  if (raw == nullptr) return fail("empty statement");
  return stmt;
}

std::string Db::last_error() const { return errmsg(db_.get()); }

std::int64_t Db::changes() const { return sqlite3_changes64(db_.get()); }

Error Stmt::error() const { return fail(errmsg(db_)); }

Status Stmt::bind(int index, const Value& v) {
  sqlite3_stmt* s = stmt_.get();
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::monostate>(v)) {
    rc = sqlite3_bind_null(s, index);
  } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
    rc = sqlite3_bind_int64(s, index, *i);
  } else if (const auto* d = std::get_if<double>(&v)) {
    rc = sqlite3_bind_double(s, index, *d);
  } else {
    const auto& t = std::get<std::string>(v);
    // SQLITE_TRANSIENT makes the engine copy the text, so the Value need not outlive the bind.
    rc = sqlite3_bind_text64(s, index, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) return error();
  return ok_status();
}

Status Stmt::bind_all(const std::vector<Value>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (auto st = bind(static_cast<int>(i + 1), values[i]); !st) return st;
  }
  return ok_status();
}

Result<bool> Stmt::step() {
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return error();
}

Status Stmt::run() {
  for (;;) {
    auto row = step();
    if (!row) return fail(row.error());
    if (!*row) return ok_status();
  }
}

Status Stmt::reset() {
  // After a failed step, reset reports that step's error; clearing the bindings makes any position
  // that is not bound again read as NULL.
  if (sqlite3_reset(stmt_.get()) != SQLITE_OK) return error();
  sqlite3_clear_bindings(stmt_.get());
  return ok_status();
}

std::optional<std::string> Stmt::text(int col) const {
  if (is_null(col)) return std::nullopt;
  const auto* p = sqlite3_column_text(stmt_.get(), col);
  if (p == nullptr) return std::nullopt;
  // The byte count is read after the text call, so it measures the UTF-8 text that call just
  // produced.
  return std::string(reinterpret_cast<const char*>(p),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), col)));
}

Result<Transaction> Transaction::begin(Db& db) {
  if (auto st = db.exec("BEGIN DEFERRED"); !st) return fail(st.error());
  return Transaction(db);
}

Transaction::~Transaction() {
  if (db_ != nullptr) (void)db_->exec("ROLLBACK");
}

Status Transaction::commit() {
  // Clearing db_ first means the destructor does nothing after commit, whether COMMIT succeeded or
  // not.
  Db* db = std::exchange(db_, nullptr);
  auto st = db->exec("COMMIT");
  // A failed COMMIT can leave the transaction open, so it is rolled back here before the error is
  // returned.
  if (!st) (void)db->exec("ROLLBACK");
  return st;
}

}  // namespace merova::sql
