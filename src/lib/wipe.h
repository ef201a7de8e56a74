// Overwriting secrets in memory so that the bytes do not outlive their use.
#pragma once

#include <cstddef>
#include <cstring>

namespace merova {

// Sets `n` bytes at `p` to zero in a way the compiler may not drop as a dead
// store: the barrier tells it the zeros are read afterwards.
inline void wipe_bytes(void* p, std::size_t n) {
  if (p == nullptr || n == 0) return;
  std::memset(p, 0, n);
  __asm__ __volatile__("" : : "r"(p) : "memory");
}

}  // namespace merova
