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
  std::filesystem::path program;  // the running executable, resolved
  std::vector<std::string> args;  // its arguments, without the program name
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

// How a program that ran to its end finished.
struct ProgramExit {
  int status = 0;          // exit status; 128 + signal number when killed
  std::string last_error;  // last non-empty line it wrote to standard error
};

// Runs `program` with `args` and waits for it to end, with standard input and
// output on /dev/null and standard error captured. `program` is started by
// its path as given, never looked up in PATH. Fails with the system's error
// text when it cannot be started.
Result<ProgramExit> run_and_wait(const std::filesystem::path& program, const std::vector<std::string>& args);

// The kind of installer this copy was installed with, as the update feed
// names it: "deb" when the running executable is a file of the installed
// Debian package (listed in dpkg's records), "unknown" otherwise.
std::string installer_kind();

// The decision behind `installer_kind`, on given paths: "deb" when
// `executable` is listed in `<dpkg_info_dir>/merova-desktop.list`.
std::string installer_kind_of(const std::filesystem::path& executable, const std::filesystem::path& dpkg_info_dir);

// The path /proc/self/exe names, without the " (deleted)" mark the kernel
// adds once a package upgrade has replaced the file (the new file then sits
// at the same path). Unchanged when no file is there.
std::filesystem::path live_executable_path(std::filesystem::path exe);

// Makes standard input and output carry bytes unchanged (no line-end
// translation), as the line protocol of the headless bridge needs.
void use_binary_standard_streams();

// Flushes the standard streams and ends the process at once with `code`,
// without running destructors or exit handlers of other threads' objects.
[[noreturn]] void end_process(int code);

}  // namespace merova
