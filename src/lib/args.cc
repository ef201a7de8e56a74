/*
 * Turns a call's JSON argument object into a typed Args, following one CommandSpec. decode_args
 * walks the declared arguments in order, decode_one checks each present member's shape and moves
 * it into Args, and the accessors later read those values back by name. Args keeps JSON values and
 * byte arrays in two flat lists keyed by the table's names, and its destructor wipes the text
 * members. In debug builds every accessor first checks its name and kind against the same spec.
 */
#include "lib/args.h"

#include "lib/call_text.h"
#include "lib/record_shapes.h"

#include <algorithm>
#include <stdexcept>

namespace merova {
namespace {

// Every argument error starts with this text, naming the key and the command.
std::string arg_prefix(std::string_view key, std::string_view command) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
}

// Requires an array and runs `element` on each item in order, returning the first item's error.
std::optional<std::string> check_record_list(const Json& v, std::optional<std::string> (*element)(const Json&)) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  for (const auto& e : v) {
    if (auto err = element(e)) return err;
  }
  return std::nullopt;
}

// Decodes one present member, moving it into `out`; returns the mismatch
// description on failure (and leaves `v` as it was).
std::optional<std::string> decode_one(const ArgSpec& spec, Json& v, Args& out) {
  switch (spec.kind) {
    case ArgKind::Integer:
    case ArgKind::OptInteger:
      // Integer and optional integer share one check; an absent or null optional never reaches
      // this point.
      if (auto err = check_i64(v)) return err;
      out.set(spec.name, std::move(v));
      return std::nullopt;
    case ArgKind::Text:
    case ArgKind::OptText:
      if (auto err = check_string(v)) return err;
      out.set(spec.name, std::move(v));
      return std::nullopt;
    case ArgKind::OptTextList: {
      if (!v.is_array()) return invalid_type(v, "a sequence");
      for (const auto& e : v) {
        if (auto err = check_string(e)) return err;
      }
      out.set(spec.name, std::move(v));
      return std::nullopt;
    }
    case ArgKind::Bytes: {
      if (!v.is_array()) return invalid_type(v, "a sequence");
      std::vector<std::uint8_t> bytes;
      bytes.reserve(v.size());
      for (const auto& e : v) {
        // Values built in code may be signed even when non-negative.
        if (e.is_number_integer() && e.get<std::int64_t>() >= 0 && e.get<std::int64_t>() <= 255) {
          bytes.push_back(static_cast<std::uint8_t>(e.get<std::int64_t>()));
        } else if (e.is_number_integer()) {
          return "invalid value: integer `" + e.dump() + "`, expected u8";
        } else {
          return invalid_type(e, "u8");
        }
      }
      // Bytes go to their own list; `v` itself is not moved, so the original array stays in the
      // input.
      out.set_bytes(spec.name, std::move(bytes));
      return std::nullopt;
    }
    // Taken as given, with no shape check.
    case ArgKind::JsonValue:
      out.set(spec.name, std::move(v));
      return std::nullopt;
    case ArgKind::UpsertRows:
      if (auto err = check_record_list(v, check_upsert_row)) return err;
      out.set(spec.name, std::move(v));
      return std::nullopt;
    case ArgKind::Deletions:
      if (auto err = check_record_list(v, check_deletion)) return err;
      out.set(spec.name, std::move(v));
      return std::nullopt;
    case ArgKind::QuerySpec:
      if (auto err = check_query_spec(v)) return err;
      out.set(spec.name, std::move(v));
      return std::nullopt;
  }
  // Reached only for a kind value outside the enumerators handled above.
  return "unsupported argument kind";
}

// Only these three kinds may be absent or null; every other declared argument is required.
bool optional_kind(ArgKind k) { return k == ArgKind::OptText || k == ArgKind::OptInteger || k == ArgKind::OptTextList; }

}  // namespace

// The type word plus the value's dump; dump quotes a string, so the text "5" is described as
// string "5".
std::string describe_json(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean `" + v.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case Json::value_t::string:
      return "string " + v.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    // Covers the remaining types, such as a discarded or binary value.
    default:
      return "value";
  }
}

Result<Args> decode_args(const CommandSpec& command, Json& input) {
  Args args(command);
  args.reserve(command.args.size());
  // A non-object input is read through an empty object, so each required argument then fails as
  // missing.
  Json none = Json::object();
  Json& obj = input.is_object() ? input : none;
  for (const auto& spec : command.args) {
    auto it = obj.find(spec.name);
    const bool absent = it == obj.end();
    // An optional argument that is absent or null is never stored, so its accessor later finds the
    // static null and answers nullopt.
    if (optional_kind(spec.kind) && (absent || it->is_null())) continue;
    if (absent) {
      // For store_get called without tenantId the text reads: invalid args `tenantId` for command
      // `store_get`: command store_get missing required key tenantId.
      return fail(arg_prefix(spec.name, command.name) + "command " + std::string(command.name) +
                  " missing required key " + std::string(spec.name));
    }
    // Stops at the first bad argument; later arguments are not examined.
    if (auto err = decode_one(spec, *it, args)) {
      return fail(arg_prefix(spec.name, command.name) + *err);
    }
  }
  return args;
}

Args::~Args() {
  // Only values_ pass through the wipe, and only one level deep.
  for (auto& [name, value] : values_) wipe_text_members(value);
}

const Json& Args::get(std::string_view name) const {
  // Returned for any name that was never stored, which is how absent optional arguments read as
  // null.
  static const Json kNull;
  for (const auto& [declared, value] : values_) {
    if (declared == name) return value;
  }
  return kNull;
}

void Args::expect([[maybe_unused]] std::string_view name, [[maybe_unused]] std::initializer_list<ArgKind> kinds) const {
#ifdef MEROVA_CHECK_ARG_READS
  const auto& declared = command_->args;
  const auto it = std::find_if(declared.begin(), declared.end(), [&](const ArgSpec& a) { return a.name == name; });
  const std::string where = "command " + std::string(command_->name) + " reads argument `" + std::string(name) + "`";
  if (it == declared.end()) throw std::logic_error(where + ", which it does not declare");
  if (std::find(kinds.begin(), kinds.end(), it->kind) == kinds.end()) {
    throw std::logic_error(where + " as another kind than it declares");
  }
#endif
}

std::int64_t Args::integer(std::string_view name) const {
  expect(name, {ArgKind::Integer});
  // Relies on decode_one having checked the value with check_i64.
  return get(name).get<std::int64_t>();
}

const std::string& Args::text(std::string_view name) const {
  expect(name, {ArgKind::Text});
  return get(name).get_ref<const std::string&>();
}

std::optional<std::string> Args::opt_text(std::string_view name) const {
  expect(name, {ArgKind::OptText});
  const Json& v = get(name);
  if (v.is_null()) return std::nullopt;
  return v.get<std::string>();
}

std::optional<std::int64_t> Args::opt_integer(std::string_view name) const {
  expect(name, {ArgKind::OptInteger});
  const Json& v = get(name);
  if (v.is_null()) return std::nullopt;
  return v.get<std::int64_t>();
}

std::optional<std::vector<std::string>> Args::opt_text_list(std::string_view name) const {
  expect(name, {ArgKind::OptTextList});
  const Json& v = get(name);
  if (v.is_null()) return std::nullopt;
  return v.get<std::vector<std::string>>();
}

const std::vector<std::uint8_t>& Args::bytes(std::string_view name) const {
  expect(name, {ArgKind::Bytes});
  // An empty vector for a name that was not decoded.
  static const std::vector<std::uint8_t> kEmptyBytes;
  for (const auto& [declared, value] : bytes_) {
    if (declared == name) return value;
  }
  return kEmptyBytes;
}

const Json& Args::json(std::string_view name) const {
  // Plain JSON and all three record kinds share this accessor; their shapes were checked during
  // decoding.
  expect(name, {ArgKind::JsonValue, ArgKind::UpsertRows, ArgKind::Deletions, ArgKind::QuerySpec});
  return get(name);
}

}  // namespace merova
