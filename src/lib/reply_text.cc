/*
 * Writes one reply as compact JSON by dumping the head object, reopening it and appending the
 * answer member; an encoded answer is spliced in without being parsed.
 */
#include "lib/reply_text.h"

namespace merova {
namespace {

void append(std::string& out, const Json& value) { out += value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string reply_text(const Json& head, ReplyKeys keys, const Outcome& outcome) {
  const std::string* encoded = outcome.ok() && outcome->is_encoded() ? &outcome->text() : nullptr;
  std::string out;
  append(out, head);
  // Head {"id":7} dumps as {"id":7}; once its brace is removed, appending gives {"id":7,"ok":1}.
  out.pop_back();  // the closing brace: the answer goes in last
  if (encoded != nullptr) out.reserve(out.size() + encoded->size() + keys.ok.size() + 8);
  // An empty head "{}" leaves "{" (size 1), so no comma is added.
  if (out.size() > 1) out += ',';
  append(out, Json(std::string(outcome.ok() ? keys.ok : keys.err)));
  out += ':';
  if (!outcome.ok()) {
    append(out, Json(outcome.error()));
  } else if (encoded != nullptr) {
    out += *encoded;
  } else {
    append(out, outcome->value());
  }
  out += '}';
  return out;
}

}  // namespace merova
