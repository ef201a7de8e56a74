// The text of one reply to a call, for every front end (the line bridge, the
// page channel): one place decides how an answer is written.
//
// Thread-safe, no state.
#pragma once

#include "lib/result.h"

#include <string>
#include <string_view>

namespace merova {

// The member names a front end answers under.
struct ReplyKeys {
  std::string_view ok;
  std::string_view err;
};

// `head` (an object: the call's id and the front end's fixed members) with one
// more member: the answer under `keys.ok`, or the error text under
// `keys.err`. Compact, on one line. An encoded answer is copied in as it
// stands; invalid UTF-8 in a text is replaced rather than failing the reply.
std::string reply_text(const Json& head, ReplyKeys keys, const Outcome& outcome);

}  // namespace merova
