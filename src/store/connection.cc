/*
 * Opens a store connection in steps. apply_key sends the hex key and proves it by reading the
 * file. prepare_connection runs the schema script and sets the page cache from the file's size.
 * live_indexes_missing counts which named indexes exist, and build_live_indexes creates them. Each
 * function works on one sql::Db and stops at the first engine failure, returning it as a value.
 */
#include "store/connection.h"

#include "store/schema.h"

#include <algorithm>
#include <string>

namespace merova {
namespace {

Result<std::int64_t> integer_of(sql::Db& db, const std::string& sql) {
  auto stmt = db.prepare(sql);
  if (!stmt) return fail(stmt.error());
  auto row = stmt->step();
  if (!row) return fail(row.error());
  // A query that yields no row counts as 0 rather than an error.
  return *row ? stmt->integer(0) : 0;
}

}  // namespace

std::int64_t cache_kib_for(std::int64_t file_kib, const StoreSettings& settings) {
  // Adds a quarter for growth, then clamps to the floor and cap. With a floor of 1,000 and a cap
  // of 8,000, a 4,000 KiB file gives 5,000, and a 40,000 KiB file gives 8,000.
  const std::int64_t wanted = file_kib + file_kib / 4;
  return std::max(settings.min_cache_kib, std::min(wanted, settings.max_cache_kib));
}

Status apply_key(sql::Db& db, const SecretText& key) {
  SecretText statement;
  statement.reserve(key.size() + 32);
  statement.append("PRAGMA key = \"x'");
  statement.append(key.view());
  statement.append("'\";");
  if (auto st = db.exec(statement.c_str()); !st) return st;
  // The key statement alone does not show whether the key fits. The first read of the schema table
  // is what proves it, so a wrong key surfaces here.
  auto verify = db.prepare("SELECT count(*) FROM sqlite_master");
  if (!verify) return fail(kWrongKeyText);
  auto row = verify->step();
  // A step error and an empty result both mean the file cannot be read with this key.
  if (!row || !*row) return fail(kWrongKeyText);
  return ok_status();
}

Result<std::int64_t> prepare_connection(sql::Db& db, const StoreSettings& settings) {
  if (auto st = db.exec(kSchemaScript); !st) return fail(st.error());
  auto pages = integer_of(db, "PRAGMA page_count");
  if (!pages) return fail(pages.error());
  auto page_size = integer_of(db, "PRAGMA page_size");
  if (!page_size) return fail(page_size.error());
  // Integer division rounds down; 2,000 pages of 4,096 bytes give 8,000 KiB.
  const std::int64_t file_kib = *pages * *page_size / 1024;
  // A negative cache_size is a size in KiB rather than a page count.
  const std::string cache = "PRAGMA cache_size = -" + std::to_string(cache_kib_for(file_kib, settings));
  if (auto st = db.exec(cache.c_str()); !st) return fail(st.error());
  return file_kib;
}

Result<bool> live_indexes_missing(sql::Db& db) {
  std::string sql = "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN (";
  // The first name follows the opening bracket without a comma, giving a list such as ('a','b').
  for (const char* name : kLiveIndexNames) sql += std::string(sql.back() == '(' ? "'" : ",'") + name + "'";
  sql += ')';
  auto present = integer_of(db, sql);
  if (!present) return fail(present.error());
  // Fewer present than listed means at least one index is still to be built.
  return *present < static_cast<std::int64_t>(std::size(kLiveIndexNames));
}

Status build_live_indexes(sql::Db& db) {
  for (const char* statement : kLiveIndexStatements) {
    if (auto st = db.exec(statement); !st) return st;
  }
  return ok_status();
}

}  // namespace merova
