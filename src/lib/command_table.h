// The fixed table of bridge commands: names, argument kinds in decoding order,
// and whether the command runs on the worker pool.
//
// The table is the whole command set. Implementations are bound to names by
// the subsystems (see dispatcher.h); an entry without an implementation is
// declined like an unknown name.
#pragma once

#include <span>
#include <string_view>

namespace merova {

enum class ArgKind {
  Integer,
  Text,
  OptText,
  OptInteger,
  OptTextList,
  Bytes,
  JsonValue,
  UpsertRows,  // record list of UpsertRow
  Deletions,   // record list of Deletion
  QuerySpec,   // one QuerySpec record
};

struct ArgSpec {
  std::string_view name;
  ArgKind kind;
};

struct CommandSpec {
  std::string_view name;
  std::span<const ArgSpec> args;
  bool async = false;
};

// All 29 commands, in table order.
std::span<const CommandSpec> command_table();

// Exact, case-sensitive lookup; nullptr when the name is not in the table.
const CommandSpec* find_command(std::string_view name);

}  // namespace merova
