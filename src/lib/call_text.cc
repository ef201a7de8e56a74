/*
 * Prepares the raw text of one call for the JSON reader and reads it. prepare_call_text runs its
 * checks in a fixed order (NUL byte, UTF-8 repair, depth limit, then a scan that mends lone
 * surrogate escapes inside strings), and read_call parses only when all of them pass; otherwise it
 * only scans for the id.
 */
#include "lib/call_text.h"

#include "lib/json_scan.h"
#include "lib/utf8.h"
#include "lib/wipe.h"

#include <string.h>

#include <cstddef>
#include <optional>

namespace merova {
namespace {

// Reads four hex digits of either case starting at `at`; nullopt when they run past the end or one
// is not hex.
std::optional<unsigned> hex4(const std::string& s, std::size_t at) {
  if (at + 4 > s.size()) return std::nullopt;
  unsigned v = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = s[i];
    v <<= 4;
    if (c >= '0' && c <= '9') {
      v |= static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      v |= static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      v |= static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return v;
}

// `s[at]` starts a "\u" escape. Rewrites a lone surrogate to \ufffd and
// returns how many characters the escape (or valid pair) spans.
std::size_t mend_unicode_escape(std::string& s, std::size_t at) {
  const auto unit = hex4(s, at + 2);
  if (!unit) return 2;  // malformed: the reader refuses it
  if (*unit >= 0xD800 && *unit <= 0xDBFF) {
    if (at + 7 < s.size() && s[at + 6] == '\\' && s[at + 7] == 'u') {
      const auto low = hex4(s, at + 8);
      // A high surrogate followed by a low one is a valid pair, so both escapes are skipped
      // together.
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) return 12;
    }
    s.replace(at + 2, 4, "fffd");
  } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
    s.replace(at + 2, 4, "fffd");
  }
  return 6;
}

}  // namespace

Status prepare_call_text(std::string& text) {
  if (text.find('\0') != std::string::npos) return fail("call text holds a NUL byte");
  if (!utf8::is_valid(text)) text = utf8::sanitize(text);
  if (nests_deeper_than(text, kMaxCallDepth)) {
    return fail("call is nested deeper than " + std::to_string(kMaxCallDepth) + " levels");
  }
  bool in_string = false;
  std::size_t i = 0;
  // in_string lets escapes count only inside strings; a backslash skips the character after it, so
  // an escaped quote does not end the string.
  while (i < text.size()) {
    const char c = text[i];
    if (in_string) {
      if (c == '"') {
        in_string = false;
      } else if (c == '\\' && i + 1 < text.size()) {
        i += text[i + 1] == 'u' ? mend_unicode_escape(text, i) : 2;
        continue;
      }
    } else if (c == '"') {
      in_string = true;
    }
    ++i;
  }
  return ok_status();
}

void wipe_text_members(Json& value) {
  const auto wipe = [](Json& v) {
    if (!v.is_string()) return;
    auto& text = v.get_ref<std::string&>();
    // The whole capacity is overwritten, reaching old bytes past size that clear alone would
    // leave.
    if (text.capacity() > 0) wipe_bytes(text.data(), text.capacity());
    text.clear();
  };
  wipe(value);
  if (value.is_object()) {
    for (auto& member : value) wipe(member);
  }
}

CallRead read_call(std::string& text) {
  CallRead read;
  read.checked = prepare_call_text(text);
  if (!read.checked) {
    read.id = scalar_member(text, "id");
    return read;
  }
  // Parsed with exceptions off: bad JSON yields a discarded value, and a non-object call leaves id
  // null.
  read.call = Json::parse(text, nullptr, false);
  if (!read.call.is_object()) return read;
  auto it = read.call.find("id");
  // Only a scalar id is echoed back; an array or object id stays null.
  if (it != read.call.end() && !it->is_structured()) read.id = *it;
  return read;
}

}  // namespace merova
