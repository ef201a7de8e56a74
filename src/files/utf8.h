// UTF-8 helpers for texts that come from the file system or go back to the
// page (the JSON writer accepts only valid UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace merova {

// `text` with every byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD; valid text comes back unchanged.
std::string valid_utf8(std::string_view text);

// True when `text` holds only Unicode white space (the White_Space property)
// or nothing at all. Ill-formed bytes count as non-blank.
bool is_blank(std::string_view text);

}  // namespace merova
