#include "store/connection.h"

#include "store/schema.h"

#include <algorithm>
#include <string>

namespace merova {
namespace {

Result<std::int64_t> pragma_integer(sql::Db& db, const char* sql) {
  auto stmt = db.prepare(sql);
  if (!stmt) return fail(stmt.error());
  auto row = stmt->step();
  if (!row) return fail(row.error());
  return *row ? stmt->integer(0) : 0;
}

}  // namespace

std::int64_t cache_kib_for(std::int64_t file_kib, const StoreSettings& settings) {
  const std::int64_t wanted = file_kib + file_kib / 4;
  return std::max(settings.min_cache_kib, std::min(wanted, settings.max_cache_kib));
}

Status prepare_connection(sql::Db& db, const StoreSettings& settings) {
  if (auto st = db.exec(kSchemaScript); !st) return st;
  auto pages = pragma_integer(db, "PRAGMA page_count");
  if (!pages) return fail(pages.error());
  auto page_size = pragma_integer(db, "PRAGMA page_size");
  if (!page_size) return fail(page_size.error());
  // A negative cache_size is a size in KiB rather than a page count. Set
  // before the indexes are built, so that building all three reads the
  // table from the file only once.
  const std::int64_t kib = cache_kib_for(*pages * *page_size / 1024, settings);
  if (auto st = db.exec(("PRAGMA cache_size = -" + std::to_string(kib)).c_str()); !st) return st;
  return db.exec(kLiveIndexScript);
}

}  // namespace merova
