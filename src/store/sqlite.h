// A thin RAII layer over one SQLCipher connection: open, run a script,
// prepare, bind positional parameters, step, read columns, close.
//
// Errors are the engine's one-line descriptions. A `Db` is used by one
// thread at a time (the engine runs in multi-thread mode, with no mutex of
// its own); the store's mutex guarantees that.
#pragma once

#include "lib/result.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace merova::sql {

// A positional parameter value: SQL NULL, integer, real or text.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

class Stmt;

class Db {
 public:
  // Opens `path` read-write, creating it when missing, with a busy timeout
  // of 5000 ms and without engine-level locking. On failure returns the
  // engine's description (the half-open handle is closed).
  static Result<Db> open(const std::filesystem::path& path);

  // Runs every statement of `script`; rows are discarded. Takes a C string
  // so that a secret statement is not copied on the way.
  Status exec(const char* script);

  // Compiles the first statement of `sql`.
  Result<Stmt> prepare(std::string_view sql);

  // The engine's description of the connection's last error.
  std::string last_error() const;

  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const;

  sqlite3* handle() const { return db_.get(); }

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit Db(sqlite3* db) : db_(db) {}
  std::unique_ptr<sqlite3, Closer> db_;
};

class Stmt {
 public:
  // Binds `v` at 1-based position `index`.
  Status bind(int index, const Value& v);
  // Binds every value of `values` at positions 1, 2, ...
  Status bind_all(const std::vector<Value>& values);

  // Advances: true when a row is available, false when done.
  Result<bool> step();
  // Runs to completion, discarding rows.
  Status run();
  Status reset();

  bool is_null(int col) const { return sqlite3_column_type(stmt_.get(), col) == SQLITE_NULL; }
  int type(int col) const { return sqlite3_column_type(stmt_.get(), col); }
  std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_.get(), col); }
  // Column as text; nullopt when it is NULL or cannot be read as text.
  std::optional<std::string> text(int col) const;

 private:
  friend class Db;
  struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  Stmt(sqlite3* db, sqlite3_stmt* s) : db_(db), stmt_(s) {}
  Error error() const;
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// A transaction begun with BEGIN DEFERRED and rolled back on destruction
// unless committed.
class Transaction {
 public:
  static Result<Transaction> begin(Db& db);
  Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();
  Status commit();

 private:
  explicit Transaction(Db& db) : db_(&db) {}
  Db* db_;
};

}  // namespace merova::sql
