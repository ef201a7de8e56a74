// Decoded command arguments and the decoder that produces them.
//
// `decode_args` checks the members of a call's argument object against a
// command's declared arguments, in declaration order, and stops at the first
// that fails. Its error texts are the ones the page receives. Record kinds are
// checked for shape here, so a command can read their members without
// re-checking types.
//
// Debug builds check every read against the command's declaration: reading a
// name the command does not declare, or with another kind's accessor, throws
// std::logic_error (a programming error, reported as that call's failure).
#pragma once

#include "lib/command_table.h"
#include "lib/result.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merova {

class Args {
 public:
  explicit Args(const CommandSpec& command) : command_(&command) {}
  // Overwrites the decoded texts (passphrases and tokens travel as texts).
  ~Args();
  Args(Args&&) = default;
  Args& operator=(Args&&) = default;

  // Each accessor's precondition: `name` was declared with the matching kind.
  std::int64_t integer(std::string_view name) const;
  const std::string& text(std::string_view name) const;
  std::optional<std::string> opt_text(std::string_view name) const;
  std::optional<std::int64_t> opt_integer(std::string_view name) const;
  std::optional<std::vector<std::string>> opt_text_list(std::string_view name) const;
  const std::vector<std::uint8_t>& bytes(std::string_view name) const;
  // JSON value, record list or record, as given (shape already checked).
  const Json& json(std::string_view name) const;

  void reserve(std::size_t n) { values_.reserve(n); }
  // `name` is the command table's own text, which outlives every Args.
  void set(std::string_view name, Json value) { values_.emplace_back(name, std::move(value)); }
  void set_bytes(std::string_view name, std::vector<std::uint8_t> b) { bytes_.emplace_back(name, std::move(b)); }

 private:
  const Json& get(std::string_view name) const;
  // Debug builds: throws unless `name` is declared with one of `kinds`.
  void expect(std::string_view name, std::initializer_list<ArgKind> kinds) const;

  const CommandSpec* command_;
  // A command declares a handful of arguments: a flat list beats a map's node and key allocations per call.
  std::vector<std::pair<std::string_view, Json>> values_;
  std::vector<std::pair<std::string_view, std::vector<std::uint8_t>>> bytes_;
};

// Decodes `input` (normally a JSON object; anything else counts as having no
// members) for `command`, moving each decoded member out of `input` (a large
// record is not copied); the members left behind stay for the caller to
// wipe. On failure returns the full argument-error text.
Result<Args> decode_args(const CommandSpec& command, Json& input);

// The JSON reader's one-line description of an unexpected value, e.g.
// `string "5"` or `floating point `1.5``.
std::string describe_json(const Json& v);

}  // namespace merova
