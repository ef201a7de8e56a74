/*
 * Looks up and unpacks the compiled-in web assets: find maps a path to an entry with one
 * perfect-hash probe, and read decompresses that entry's slice of the shared blob.
 */
#include "lib/assets.h"

#include "lib/perfect_hash.h"

#include <brotli/decode.h>

#include <cstring>

namespace merova {

const AssetEntry* AssetTable::find(std::string_view key) const {
  // An empty table answers nullptr before any span is indexed.
  if (entries.empty()) return nullptr;
  const std::uint64_t h = phash::fnv1a(key);
  const std::uint32_t bucket = phash::bucket_of(h, static_cast<std::uint32_t>(displacements.size()));
  const std::uint32_t slot = phash::slot_of(h, displacements[bucket], static_cast<std::uint32_t>(slots.size()));
  const std::uint16_t index = slots[slot];
  if (index == 0) return nullptr;
  const AssetEntry& e = entries[index - 1];
  // A perfect hash puts any key into some slot, so an unknown path can land on a real entry;
  // comparing the path rejects it.
  return key == e.path ? &e : nullptr;
}

Result<std::string> AssetTable::read(const AssetEntry& e) const {
  std::string out(e.size, '\0');
  // Holds the buffer size going in and the bytes produced coming out; anything but exactly e.size
  // counts as corrupt.
  std::size_t decoded = e.size;
  const auto rc = BrotliDecoderDecompress(e.compressed_size, blob + e.offset, &decoded,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
  if (rc != BROTLI_DECODER_RESULT_SUCCESS || decoded != e.size) {
    return fail(std::string("corrupt asset ") + e.path);
  }
  return out;
}

}  // namespace merova
