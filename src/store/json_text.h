// Stored JSON text: compact serialisation and parsing, with failures as
// values (the JSON reader's one-line description) instead of exceptions.
#pragma once

#include "lib/result.h"

#include <string>
#include <string_view>

namespace merova::json_text {

Result<std::string> compact(const Json& value);
Result<Json> parse(std::string_view text);

}  // namespace merova::json_text
