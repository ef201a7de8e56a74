// Looks at JSON text without building its document: for text that may nest
// too deep to be built, written or copied safely (copying and writing a
// value take one stack frame per level). Both scans are loops.
//
// Thread-safe, no state.
#pragma once

#include "lib/result.h"

#include <string_view>

namespace merova {

// True when arrays and objects in `text` nest deeper than `limit` levels
// (the outermost one is level 1). Brackets inside strings do not count.
// Text that is not JSON gives an answer of no meaning; the reader refuses
// such text anyway.
bool nests_deeper_than(std::string_view text, int limit);

// The member `key` of the object that `text` holds, when that member is a
// scalar (of the last such member, as the reader keeps the last of equal
// keys); null when `text` is not one JSON object, lacks the member or the
// member is an array or object. Reads at most to a NUL byte, like the reader.
Json scalar_member(std::string_view text, std::string_view key);

}  // namespace merova
