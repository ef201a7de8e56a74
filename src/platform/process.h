// The running program and starting other programs.
//
// Used by the updater: read how this process was started, start an installer
// that outlives the host, end the host. Thread-safe.
#pragma once

#include "lib/result.h"

#include <filesystem>
#include <string>
#include <vector>

namespace merova {

struct CommandLine {
  std::filesystem::path program;   // the running executable, resolved
  std::vector<std::string> args;   // its arguments, without the program name
};

// How the running process was started. Fails with the system's error text
// when the process's own records cannot be read.
Result<CommandLine> running_command_line();

// Starts `program` with `args` as a detached process in its own session, with
// standard input and output on /dev/null and standard error inherited; no
// other descriptor is passed on. Does not wait for it. Fails with the
// system's error text ("invalid updater binary format" when the file is not
// a program the system can run).
Status start_detached(const std::filesystem::path& program, const std::vector<std::string>& args);

// The kind of installer this copy was installed with, as the update feed
// names it; "unknown" when it cannot be told (the case for every Linux copy
// until the product ships its own package).
std::string installer_kind();

// Flushes the standard streams and ends the process at once with `code`,
// without running destructors or exit handlers of other threads' objects.
[[noreturn]] void end_process(int code);

}  // namespace merova
