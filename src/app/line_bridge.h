// The headless bridge: the command dispatcher over line-delimited JSON, for
// tests and tools.
//
// Each input line is `{"id": <any>, "cmd": "<name>", "args": {...}}`; each
// answer is one line `{"id": <same>, "ok": <result>}` or
// `{"id": <same>, "err": "<text>"}`, written in completion order.
// Synchronous commands run on the reading thread in arrival order, as on
// the desktop host's UI thread.
#pragma once

#include "lib/dispatcher.h"

#include <istream>
#include <ostream>

namespace merova {

// Serves every line of `in`, then waits until every call has been answered.
void serve_lines(const Dispatcher& dispatcher, std::istream& in, std::ostream& out);

}  // namespace merova
