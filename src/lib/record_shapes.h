// Shape checks for the record kinds of the command bridge: `UpsertRow`,
// `Deletion` and `QuerySpec`. Each returns nothing when the value has the
// shape, else the reader's one-line mismatch description.
#pragma once

#include "lib/result.h"

#include <optional>
#include <string>

namespace merova {

std::optional<std::string> check_upsert_row(const Json& v);
std::optional<std::string> check_deletion(const Json& v);
std::optional<std::string> check_query_spec(const Json& v);

// Helpers shared with argument decoding.
std::optional<std::string> check_i64(const Json& v);
std::optional<std::string> check_string(const Json& v);
std::optional<std::string> invalid_type(const Json& v, std::string_view expected);

}  // namespace merova
