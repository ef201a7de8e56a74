#include "platform/random.h"

#include "platform/text_win.h"

#include <bcrypt.h>

#include <algorithm>

namespace merova::os_random {

Status fill(std::span<std::uint8_t> out) {
  // The count is a ULONG: a large request goes in pieces.
  std::size_t done = 0;
  while (done < out.size()) {
    const ULONG n = static_cast<ULONG>(std::min<std::size_t>(out.size() - done, 1u << 30));
    const NTSTATUS status = BCryptGenRandom(nullptr, out.data() + done, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      return fail("The system's random source failed (BCryptGenRandom status " + std::to_string(status) + ").");
    }
    done += n;
  }
  return ok_status();
}

}  // namespace merova::os_random
