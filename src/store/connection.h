// What every store connection gets: its key, then the schema, the page cache
// size and the live-row list indexes.
//
// The benchmark opens its unencrypted baseline through the same functions, so
// both sides of a comparison run with the same schema and settings.
#pragma once

#include "lib/result.h"
#include "platform/secret_text.h"
#include "store/sqlite.h"

#include <cstdint>

namespace merova {

inline constexpr const char* kWrongKeyText = "Could not open the local data store (wrong key or corrupt file).";

struct StoreSettings {
  // Every page read from outside the engine's page cache is decrypted and
  // authenticated again, so the cache is sized to hold the file: its size
  // plus a quarter for growth, never less than the floor (the engine's
  // default is 2000 KiB) nor more than the cap. The engine allocates cache
  // pages only as it reads them, and a whole-resource read (the POS
  // catalogue) reads them all: the cap keeps the host's memory under
  // 100 MiB at 65,000 items, at the price of scans of a larger file
  // decrypting pages again.
  std::int64_t min_cache_kib = 64 * 1024;
  std::int64_t max_cache_kib = 64 * 1024;
  // Up to this file size the unlock builds missing live-row indexes itself
  // (well under a second); a larger file gets them in the background.
  std::int64_t inline_index_build_max_kib = 32 * 1024;
};

// The cache size in KiB for a file of `file_kib` KiB.
std::int64_t cache_kib_for(std::int64_t file_kib, const StoreSettings& settings);

// Applies the raw key (64 hex digits) and proves it opens the file; fails
// with the engine's description, or `kWrongKeyText` when the file cannot be
// read with it.
Status apply_key(sql::Db& db, const SecretText& key);

// Runs the schema script on a keyed connection and sizes its page cache for
// the file. Returns the file's size in KiB, or the engine's description.
Result<std::int64_t> prepare_connection(sql::Db& db, const StoreSettings& settings = {});

// Whether the file lacks any of the live-row list indexes.
Result<bool> live_indexes_missing(sql::Db& db);

// Creates the live-row indexes the file lacks, each in a transaction of its
// own. Stops at the first failure (an interruption included) and returns it.
Status build_live_indexes(sql::Db& db);

}  // namespace merova
