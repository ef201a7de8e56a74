// What every store connection gets once its key has been verified: the
// schema, the page cache size and the live-row list indexes.
//
// The benchmark opens its unencrypted baseline through the same function, so
// both sides of a comparison run with the same schema and settings.
#pragma once

#include "lib/result.h"
#include "store/sqlite.h"

#include <cstdint>

namespace merova {

// Every page read from outside the engine's page cache is decrypted and
// authenticated again, so the cache is sized to hold the file: its size plus
// a quarter for growth, never less than `min_cache_kib` nor more than
// `max_cache_kib`. The engine allocates cache pages only as it reads them.
struct StoreSettings {
  std::int64_t min_cache_kib = 64 * 1024;
  std::int64_t max_cache_kib = 512 * 1024;
};

// The cache size in KiB for a file of `file_kib` KiB.
std::int64_t cache_kib_for(std::int64_t file_kib, const StoreSettings& settings);

// Runs the schema script on `db` (a keyed, verified connection), sizes its
// page cache and creates the live-row indexes a file may still lack. On
// failure returns the engine's description; `db` should then be closed.
Status prepare_connection(sql::Db& db, const StoreSettings& settings = {});

}  // namespace merova
