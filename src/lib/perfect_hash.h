// The hash used by the asset table's perfect-hash map, shared by the build
// time generator and the run-time lookup so both always agree.
//
// Lookup: bucket = mix(h) % buckets; slot = mix(h ^ disp[bucket] * K) % slots,
// where h = fnv1a(key). The generator picks each bucket's displacement so
// that every key lands in its own slot: one probe per lookup.
#pragma once

#include <cstdint>
#include <string_view>

namespace merova::phash {

inline std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

inline std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  x ^= x >> 31;
  return x;
}

inline std::uint32_t bucket_of(std::uint64_t h, std::uint32_t buckets) {
  return static_cast<std::uint32_t>(mix(h) % buckets);
}

inline std::uint32_t slot_of(std::uint64_t h, std::uint32_t disp, std::uint32_t slots) {
  return static_cast<std::uint32_t>(mix(h ^ (disp * 0x9e3779b97f4a7c15ull)) % slots);
}

}  // namespace merova::phash
