// RFC 3339 date-times ("2026-03-01T10:00:00Z", "2026-03-01T15:30:00.5+05:30").
#pragma once

#include "lib/result.h"

#include <string_view>

namespace merova {

// Checks that `text` is a valid RFC 3339 date-time (calendar ranges included).
// Fails with the reason: "premature end of input", "input contains invalid
// characters", "input is out of range" or "trailing input".
Status check_rfc3339(std::string_view text);

}  // namespace merova
