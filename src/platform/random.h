// The operating system's cryptographic random source.
#pragma once

#include "lib/result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace merova::os_random {

// Fills `out` completely with random bytes. On failure returns the
// operating system's description; `out` is then unspecified. Thread-safe.
Status fill(std::span<std::uint8_t> out);

}  // namespace merova::os_random
