// Checks on the raw text of one bridge call, made before a JSON reader sees
// it. Used by every front end (the page channel, the line bridge).
//
// JSON values are copied and written recursively, one stack frame per
// nesting level, so a call nested deep enough would overflow the stack; the
// scan here is a loop and refuses such calls first, and a refused call is
// never built: only its id is looked for. It also mends what a
// page's JSON writer produces but the reader refuses (a lone UTF-16
// surrogate escape, which `JSON.stringify` writes for a broken emoji), so
// the call still reaches its command and settles.
//
// Thread-safe, no state.
#pragma once

#include "lib/result.h"

#include <string>

namespace merova {

// The deepest nesting of arrays and objects a call may have, the call's own
// object included. The page builds a few levels.
inline constexpr int kMaxCallDepth = 64;

// Prepares `text` (one call) for the reader, without recursion: ill-formed
// UTF-8 bytes become U+FFFD and every escape of a lone surrogate
// (\ud800-\udfff outside a valid pair) becomes \ufffd. Fails, with the text
// the call is answered with, when `text` holds a NUL byte or nests deeper
// than kMaxCallDepth.
Status prepare_call_text(std::string& text);

// Overwrites the text of `value` when it is a text, or of its text members
// when it is an object (one level: where secrets travel in a call), so no
// copy of a passphrase or token outlives the call.
void wipe_text_members(Json& value);

// One call as read from its text.
struct CallRead {
  Json call = Json(Json::value_t::discarded);  // discarded when refused or not JSON
  Json id;                                     // the call's "id" when a scalar, else null
  Status checked = ok_status();                // why the text was refused
};

// Prepares `text` (prepare_call_text) and reads it. A refused call is not
// built, only scanned for its id, so the refusal still reaches its caller.
CallRead read_call(std::string& text);

}  // namespace merova
