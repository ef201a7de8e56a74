/*
 * Starts other programs with posix_spawn and reads this process's own start from /proc. SpawnSetup
 * prepares each child: its signals are unblocked and at their default, standard input and output
 * go to /dev/null, and every descriptor from 3 up is closed. start_detached spawns into a new
 * session and returns at once. run_and_wait sends the child's standard error through a pipe into a
 * StderrTail, reads to end of file, then reaps the child.
 */
#include "platform/process.h"

#include "platform/stderr_tail.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

extern char** environ;

namespace merova {
namespace {

std::string errno_text(int err) { return std::system_category().message(err); }

// posix_spawn file actions and attributes, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    // Each init is tracked on its own, so the destructor destroys only what was set up; prepare
    // answers ENOMEM if either failed.
    actions_ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    attr_ok_ = posix_spawnattr_init(&attr_) == 0;
  }
  ~SpawnSetup() {
    if (actions_ok_) posix_spawn_file_actions_destroy(&actions_);
    if (attr_ok_) posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // `stderr_fd` >= 0: the child's standard error goes there.
  int prepare(short session_flag, int stderr_fd = -1) {
    if (!actions_ok_ || !attr_ok_) return ENOMEM;
    // An empty mask unblocks every signal in the child and a full default set resets every
    // disposition, so signals the host blocks or ignores do not carry over.
    if (int e = posix_spawnattr_setflags(&attr_, session_flag | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF))
      return e;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    if (int e = posix_spawnattr_setsigmask(&attr_, &none)) return e;
    if (int e = posix_spawnattr_setsigdefault(&attr_, &all)) return e;
    if (int e = posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0)) return e;
    if (int e = posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0)) return e;
    if (stderr_fd >= 0) {
      if (int e = posix_spawn_file_actions_adddup2(&actions_, stderr_fd, 2)) return e;
    }
    // Runs after the dup2, so standard error survives while the pipe's own descriptors are closed
    // in the child.
    return posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
  bool actions_ok_ = false;
  bool attr_ok_ = false;
};

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::vector<std::string> argv_of(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv_text;
  argv_text.reserve(args.size() + 1);
  argv_text.push_back(program.string());
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  return argv_text;
}

std::vector<char*> pointers_to(std::vector<std::string>& text) {
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

Result<CommandLine> running_command_line() {
  std::error_code ec;
  CommandLine line;
  line.program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(ec.message());
  // After an upgrade the new program is at the old path.
  line.program = live_executable_path(line.program);
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) return fail(errno_text(errno));
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // NUL-terminated arguments; the first is the program name as invoked.
  size_t start = raw.find('\0');
  // For raw "merova\0--a\0b\0", start is 6; the passes take "--a" (bytes 7 to 9) and "b", and the
  // final NUL ends the loop. Adjacent NULs give an empty argument, and a raw text with no NUL
  // gives no arguments.
  while (start != std::string::npos && start + 1 < raw.size()) {
    const size_t end = raw.find('\0', start + 1);
    line.args.push_back(raw.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
    start = end;
  }
  return line;
}

Status start_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv_text = argv_of(program, args);
  std::vector<char*> argv = pointers_to(argv_text);

  SpawnSetup setup;
  if (int e = setup.prepare(POSIX_SPAWN_SETSID)) return fail(errno_text(e));
  pid_t pid = 0;
  // Spawned by the path itself, with no PATH search; ENOEXEC gets its own text because the file
  // exists but cannot be run.
  const int e = posix_spawn(&pid, argv_text[0].c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  if (e == ENOEXEC) return fail("invalid updater binary format");
  if (e != 0) return fail(errno_text(e));
  // The child is not waited for: it outlives the host, which ends next and
  // leaves it to init.
  return ok_status();
}

Result<ProgramExit> run_and_wait(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv_text = argv_of(program, args);
  std::vector<char*> argv = pointers_to(argv_text);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return fail(errno_text(errno));
  Fd read_end(fds[0]), write_end(fds[1]);

  SpawnSetup setup;
  if (int e = setup.prepare(0, write_end.get())) return fail(errno_text(e));
  pid_t pid = 0;
  const int e = posix_spawn(&pid, argv_text[0].c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  if (e != 0) return fail(errno_text(e));
  // With the host's write end closed, the child is the only writer, so read returns 0 once it
  // ends; otherwise the loop below would never finish.
  write_end.reset();

  StderrTail err;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(read_end.get(), buf, sizeof buf);
    if (n > 0) {
      err.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(errno_text(errno));
  }
  ProgramExit exit;
  // Example: a child killed by SIGKILL (9) reports 137.
  exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  exit.last_error = err.last_line();
  return exit;
}

std::string installer_kind() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "unknown";
  return installer_kind_of(live_executable_path(exe), "/var/lib/dpkg/info");
}

// Linux streams are bytes already.
void use_binary_standard_streams() {}

void end_process(int code) {
  // _exit skips stdio flushing, atexit handlers and static destructors, so every output stream is
  // flushed first.
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace merova
