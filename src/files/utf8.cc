/*
 * Validates and classifies UTF-8 one sequence at a time: decode_one reads the front sequence, and
 * both valid_utf8 and is_blank advance by the length it reports, so an ill-formed byte always
 * moves the walk on by exactly one.
 */
#include "files/utf8.h"

#include <cstdint>

namespace merova {
namespace {

// Above U+10FFFF, so no real code point can equal it; it is also not white space, which makes
// ill-formed bytes non-blank.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one well-formed sequence at the front of `text` and sets `length`
// to its size; kInvalid (with length 1) when the front byte starts none.
char32_t decode_one(std::string_view text, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  length = 1;
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return lead;
  std::size_t size = 0;
  char32_t min = 0;
  char32_t cp = 0;
  // For C3 A9: size 2, cp starts at 0x03, then (0x03 << 6) | 0x29 gives 0xE9, which passes the min
  // of 0x80.
  if ((lead & 0xE0) == 0xC0) {
    size = 2, min = 0x80, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    size = 3, min = 0x800, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    size = 4, min = 0x10000, cp = lead & 0x07;
  } else {
    return kInvalid;
  }
  if (text.size() < size) return kInvalid;
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return kInvalid;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), values past U+10FFFF and
  // surrogate code points.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
  length = size;
  return cp;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::size_t length = 0;
    if (decode_one(text, length) == kInvalid) {
      // Each ill-formed byte gets its own replacement, since decode_one reports length 1 for it.
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

bool is_blank(std::string_view text) {
  while (!text.empty()) {
    std::size_t length = 0;
    if (!is_white_space(decode_one(text, length))) return false;
    text.remove_prefix(length);
  }
  // Empty text counts as blank.
  return true;
}

}  // namespace merova
