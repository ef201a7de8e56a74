/*
 * Checks decoded JSON against the shapes of records the bridge accepts, without converting any
 * value. Each record kind is a list of Field rows (name, checker, required flag). check_struct
 * walks that list in order and returns the first mismatch text. Scalar checkers test the JSON
 * type, and check_seq applies an element checker to each array item. The wording follows the
 * reader's mismatch messages, so decoding and shape checks read alike.
 */
#include "lib/record_shapes.h"

#include "lib/args.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace merova {

std::optional<std::string> invalid_type(const Json& v, std::string_view expected) {
  // Gives text of the form "invalid type: <description of v>, expected a string".
  return "invalid type: " + describe_json(v) + ", expected " + std::string(expected);
}

std::optional<std::string> check_i64(const Json& v) {
  if (v.is_number_unsigned()) {
    // An unsigned value above the int64 maximum is refused with the value in the text; for example
    // 9223372036854775808 gives "invalid value: integer `9223372036854775808`, expected i64".
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return "invalid value: integer `" + v.dump() + "`, expected i64";
    }
    return std::nullopt;
  }
  // Reached for signed integers only, since unsigned ones returned above; a float such as 1.0
  // falls to the type error.
  if (v.is_number_integer()) return std::nullopt;
  return invalid_type(v, "i64");
}

std::optional<std::string> check_string(const Json& v) {
  if (v.is_string()) return std::nullopt;
  return invalid_type(v, "a string");
}

namespace {

using Check = std::optional<std::string> (*)(const Json&);

std::optional<std::string> check_f64(const Json& v) {
  // Any number passes as f64, integers included.
  if (v.is_number()) return std::nullopt;
  return invalid_type(v, "f64");
}

std::optional<std::string> check_bool(const Json& v) {
  if (v.is_boolean()) return std::nullopt;
  return invalid_type(v, "a boolean");
}

std::optional<std::string> check_any(const Json&) { return std::nullopt; }

// The element checker is a template argument, so each sequence kind is its own function. The first
// bad element's text is returned, with no index.
template <Check Element>
std::optional<std::string> check_seq(const Json& v) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  for (const auto& e : v) {
    if (auto err = Element(e)) return err;
  }
  return std::nullopt;
}

struct Field {
  std::string_view name;
  Check check;
  bool required;  // absent is an error; null is then checked by `check`
};

std::optional<std::string> check_struct(const Json& v, std::string_view type_name,
                                        std::initializer_list<Field> fields) {
  // A non-object names the struct, e.g. "expected struct Deletion".
  if (!v.is_object()) return invalid_type(v, "struct " + std::string(type_name));
  for (const auto& f : fields) {
    auto it = v.find(f.name);
    if (it == v.end()) {
      // Fields are checked in list order, so the first problem in that order is the one reported;
      // members not listed are ignored.
      if (f.required) return "missing field `" + std::string(f.name) + "`";
      continue;
    }
    // Optional members accept null as "not given".
    if (!f.required && it->is_null()) continue;
    // A required field that is null reaches its check: "id": null fails check_i64, while "record":
    // null passes check_any.
    if (auto err = f.check(*it)) return err;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> check_upsert_row(const Json& v) {
  // id, updatedAt and record must be present; record may hold any value, so only its presence is
  // checked.
  return check_struct(v, "UpsertRow",
                      {{"id", check_i64, true},
                       {"updatedAt", check_string, true},
                       {"docDate", check_string, false},
                       {"partyId", check_i64, false},
                       {"warehouseId", check_i64, false},
                       {"status", check_string, false},
                       {"amount", check_f64, false},
                       {"deletedAt", check_string, false},
                       {"record", check_any, true}});
}

std::optional<std::string> check_deletion(const Json& v) {
  return check_struct(v, "Deletion",
                      {{"id", check_i64, true}, {"deletedAt", check_string, false}, {"hard", check_bool, false}});
}

std::optional<std::string> check_query_spec(const Json& v) {
  // Every field is optional, so {} passes and only a non-object or a wrongly typed member fails.
  return check_struct(v, "QuerySpec",
                      {{"docDateFrom", check_string, false},
                       {"docDateTo", check_string, false},
                       {"partyIds", check_seq<check_i64>, false},
                       {"warehouseIds", check_seq<check_i64>, false},
                       {"statuses", check_seq<check_string>, false},
                       {"ids", check_seq<check_i64>, false},
                       {"search", check_string, false},
                       {"includeDeleted", check_bool, false},
                       {"sortBy", check_string, false},
                       {"sortOrder", check_string, false},
                       {"page", check_i64, false},
                       {"perPage", check_i64, false},
                       {"idAfter", check_i64, false}});
}

}  // namespace merova
