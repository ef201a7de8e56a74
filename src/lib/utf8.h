// UTF-8 text checks shared by the vault limits, the store, the file commands
// and the update prompt file (the JSON writer accepts only valid UTF-8).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace merova::utf8 {

// Decodes the code point at `s[i]` and advances `i` past it; nullopt (and
// `i` unchanged) when the sequence there is not well-formed UTF-8.
std::optional<char32_t> next(std::string_view s, std::size_t& i);

bool is_valid(std::string_view s);

// `s` with each byte that is not part of a well-formed sequence replaced by
// U+FFFD; valid text comes back unchanged.
std::string sanitize(std::string_view s);

// The Unicode White_Space property.
bool is_white_space(char32_t c);

// True when `s` holds only white space or nothing at all. Ill-formed bytes
// count as non-blank.
bool is_blank(std::string_view s);

// `s` without white space at either end. Precondition: `s` is valid.
std::string_view trim_white_space(std::string_view s);

}  // namespace merova::utf8
