#include "store/json_text.h"

namespace merova::json_text {
namespace {

// The reader's exceptions carry a "[json.exception.…]" tag meant for
// programmers; the page shows plain words.
std::string plain(const Json::exception& e) {
  std::string text = e.what();
  if (text.starts_with("[json.exception.")) {
    const auto end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

}  // namespace

Result<std::string> compact(const Json& value) {
  try {
    return value.dump();
  } catch (const Json::exception& e) {
    return fail("The data could not be stored: " + plain(e));
  }
}

Result<Json> parse(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    return fail("A stored record is damaged: " + plain(e));
  }
}

Outcome answer(std::string text) {
  // Two memchr scans: find_first_of tests each byte against the set.
  if (text.find('\n') != std::string::npos || text.find('\r') != std::string::npos) {
    auto parsed = parse(text);
    if (!parsed) return fail(parsed.error());
    return std::move(*parsed);
  }
  if (!Json::accept(text)) {
    auto parsed = parse(text);
    return fail(parsed ? std::string("A stored record is damaged") : parsed.error());
  }
  return Answer::encoded(std::move(text));
}

}  // namespace merova::json_text
