// The asset table: the web UI's production build, compiled into the
// executable as Brotli-compressed entries indexed by a perfect-hash map.
//
// Keys are site paths with one leading "/" ("/index.html"). The tables are
// generated at build time (tools/gen_assets) and are read-only; every
// function here is thread-safe.
#pragma once

#include "lib/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace merova {

struct AssetEntry {
  const char* path;
  std::uint64_t offset;  // into the table's blob
  std::uint32_t compressed_size;
  std::uint32_t size;  // decompressed
};

struct AssetTable {
  std::span<const AssetEntry> entries;
  std::span<const std::uint32_t> displacements;  // one per bucket
  std::span<const std::uint16_t> slots;          // entry index + 1; 0 = empty
  const std::uint8_t* blob;

  // The entry for `key`, or nullptr. One hash probe.
  const AssetEntry* find(std::string_view key) const;
  // The entry's bytes, decompressed; fails on a corrupt entry.
  Result<std::string> read(const AssetEntry& e) const;
};

// The web UI compiled into this executable.
const AssetTable& app_assets();

// Checks that the compiled-in table is usable: it has "/index.html" and that
// entry decompresses to its recorded size.
Status check_asset_table();

}  // namespace merova
