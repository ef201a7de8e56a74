// Stored JSON text: compact serialisation and parsing, with failures as
// values (the JSON reader's one-line description) instead of exceptions.
#pragma once

#include "lib/result.h"

#include <string>
#include <string_view>

namespace merova::json_text {

Result<std::string> compact(const Json& value);
Result<Json> parse(std::string_view text);

// Stored `text` as a command's answer, carried into the reply as it stands:
// checked to be one valid JSON value without building values (the error is
// `parse`'s when it is not). Text with a raw line break, which the store does
// not write, is read and answered as values instead, so a reply stays on one
// line.
Outcome answer(std::string text);

}  // namespace merova::json_text
