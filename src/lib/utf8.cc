/*
 * Decodes UTF-8 one code point at a time with next, which the validity check, sanitize, the blank
 * test and the trim all build on. A rejected sequence leaves the index where it was, so each
 * caller decides how to step past it.
 */
#include "lib/utf8.h"

#include <cstdint>

namespace merova::utf8 {

std::optional<char32_t> next(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b = byte(i);
  // The length comes from the lead byte: 0xE2 matches 1110xxxx and gives 3, while a stray
  // continuation byte or 0xF8 and above gives 0 and fails. Callers keep i below s.size().
  const std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return std::nullopt;
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
    // Example: E2 82 AC starts at 0x2, becomes 0x82, then 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += len;
  return cp;
}

bool is_valid(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (!next(s, i)) return false;
  }
  return true;
}

std::string sanitize(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t start = i;
    if (next(s, i)) {
      out.append(s.substr(start, i - start));
    } else {
      // Only one byte is skipped, so E2 82 followed by A gives two U+FFFD and then A.
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  return out;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Empty text skips the loop and counts as blank.
bool is_blank(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto cp = next(s, i);
    if (!cp || !is_white_space(*cp)) return false;
  }
  return true;
}

std::string_view trim_white_space(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t i = start;
    const auto cp = next(s, i);
    if (!cp || !is_white_space(*cp)) break;
    start = i;
  }
  std::size_t end = s.size();
  while (end > start) {
    // Steps back over 10xxxxxx continuation bytes to the lead byte, never below start; e.g. a
    // trailing U+3000 (E3 80 80) moves end back three bytes.
    std::size_t lead = end - 1;
    while (lead > start && (static_cast<std::uint8_t>(s[lead]) & 0xC0) == 0x80) --lead;
    std::size_t i = lead;
    const auto cp = next(s, i);
    if (!cp || !is_white_space(*cp)) break;
    end = lead;
  }
  return s.substr(start, end - start);
}

}  // namespace merova::utf8
